// MIDI nodes of an algorithm context. This effect neither takes nor sends MIDI, so its
// contexts carry none; the type exists for the framework's context layout.
#pragma once

class AAX_IMIDINode;
