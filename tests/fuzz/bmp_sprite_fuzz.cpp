// BMP files into a sprite.
#include "picture_fuzz.h"

// Binds Vexel once at start-up, then sends inputs beginning with BM through LoadPicture.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::BindVexel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzz::LoadPicture(data, size, "BM", 2, "picture.bmp");
}
