// The browser build has no libstb to link: the code of the stb headers the engine uses (the
// renderer's fonts, picture atlas and screenshots, the UI's picture decoding) is compiled here,
// once, into the renderer, which every browser build links.
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
// The audio module's sound files (natively, Debian's libstb has this code too).
#include <stb_vorbis.h>
