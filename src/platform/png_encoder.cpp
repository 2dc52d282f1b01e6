#include "platform/png_encoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace platform::png {
namespace {

// The library reports through these; errors end in a longjmp back into EncodeRgb8, so nothing
// with a destructor may be made between setjmp and the end of the encoding.
struct Sink {
    std::vector<uint8_t>* out = nullptr;
    char message[200] = {};
};

void OnWrite(png_structp p, png_bytep data, size_t size) {
    Sink* s = static_cast<Sink*>(png_get_io_ptr(p));
    s->out->insert(s->out->end(), data, data + size);
}

void OnFlush(png_structp) {}

[[noreturn]] void OnError(png_structp p, png_const_charp message) {
    Sink* s = static_cast<Sink*>(png_get_error_ptr(p));
    std::strncpy(s->message, message ? message : "unknown error", sizeof s->message - 1);
    png_longjmp(p, 1);
}

void OnWarning(png_structp, png_const_charp) {}

}  // namespace

bool EncodeRgb8(int32_t width, int32_t height, const uint8_t* rgb, size_t rowBytes, std::vector<uint8_t>* out,
                std::string* error) {
    out->clear();
    if (width <= 0 || height <= 0 || !rgb || rowBytes < size_t(width) * 3) {
        if (error) *error = "no picture to encode";
        return false;
    }
    Sink sink;
    sink.out = out;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
    png_infop info = p ? png_create_info_struct(p) : nullptr;
    if (!info) {
        png_destroy_write_struct(&p, nullptr);
        if (error) *error = "the PNG library could not start";
        return false;
    }
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        out->clear();
        if (error) *error = std::string("PNG encoding failed: ") + sink.message;
        return false;
    }
    png_set_write_fn(p, &sink, OnWrite, OnFlush);
    png_set_IHDR(p, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Each row as its difference from the row above ("up"): smooth pictures compress about as
    // well as with the library's choice per row, and a reader undoes it a whole row at a time (the
    // demos' checks read the shots back in a script).
    png_set_filter(p, 0, PNG_FILTER_UP);
    png_write_info(p, info);
    for (int32_t y = 0; y < height; ++y) png_write_row(p, rgb + size_t(y) * rowBytes);
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    return true;
}

}  // namespace platform::png
