// The browser build has no libstb to link: the code of the stb headers the renderer uses is
// compiled here, once.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
