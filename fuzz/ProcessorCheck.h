#pragma once

#include "ZemplarBrosnaQXAudioProcessor.h"

// What any loaded document must leave behind: a valid program, valid rows, every stored value
// one a parameter can take, and a usable editor scale.
void checkProcessorConsistent (ZemplarBrosnaQXAudioProcessor& processor);
