#pragma once

// Audio-taper pot law: knob position 0..1 to resistance share, (81^v - 1) * 0.0125 in float.
double audioTaper (float position);
