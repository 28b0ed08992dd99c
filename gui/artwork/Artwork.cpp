/*
 * Binds each built-in image to its Artwork accessor, which returns the PNG bytes and their length
 * as a Data pair.
 */
#include "Artwork.h"

// Each use declares the name's C-linkage byte array and size symbols.
#define ZBQX_ARTWORK_IMAGE(name)                                \
    extern "C" const unsigned char zbqxArtwork_##name[];        \
    extern "C" const unsigned long zbqxArtwork_##name##_size;   \
    Artwork::Data Artwork::name()                               \
    {                                                           \
        return { zbqxArtwork_##name, zbqxArtwork_##name##_size }; \
    }

ZBQX_ARTWORK_IMAGE (background)
ZBQX_ARTWORK_IMAGE (onOffSwitch)
ZBQX_ARTWORK_IMAGE (channelSwitch)
ZBQX_ARTWORK_IMAGE (knob)
ZBQX_ARTWORK_IMAGE (cleanLed)
ZBQX_ARTWORK_IMAGE (driveLed)
ZBQX_ARTWORK_IMAGE (logoStrip)
