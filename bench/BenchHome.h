#pragma once

// The plug-ins look at the user's folders when they load; the benchmarks keep them away from
// the real ones, in a folder that goes again when the benchmarks end. Call before loading.
void useTemporaryHome();
