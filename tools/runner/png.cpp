/*
 * Encodes RGB or RGBA pixels as a PNG in memory and writes finished bytes to a regular file. A
 * screen is rendered to RGB, encoded into a byte vector and only then handed on for writing, so a
 * picture that fails to encode leaves the file at its path untouched. The encoder reports failure
 * by returning false, while the file functions throw an error that names the path.
 */
#include "runner/png.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <stdexcept>

#include "platform/posix_io.h"

namespace vorlix {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// With a null flush function libpng would fall back to its own, which treats the io pointer as a
// FILE*; here that pointer is a vector.
void flushNothing(png_structp) {}

}  // namespace

// Everything libpng touches after the jump point is made before it, as the jump requires.
bool encodePng(const std::vector<std::uint8_t>& pixels, int width, int height, int channels,
               std::vector<std::uint8_t>& out) {
  // The row pointers below rely on this exact size: 2 by 3 pixels with 3 channels need 18 bytes.
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
      pixels.size() != static_cast<std::size_t>(width) * height * channels) {
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) {
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    rows[static_cast<std::size_t>(y)] =
        const_cast<png_bytep>(pixels.data()) + static_cast<std::size_t>(y) * width * channels;
  }
  // A libpng error jumps back here with a nonzero value; `out` may then already hold part of a
  // PNG.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, appendBytes, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

void writePngFile(const std::string& path, const std::vector<std::uint8_t>& pixels, int width,
                  int height, int channels) {
  std::vector<std::uint8_t> bytes;
  if (!encodePng(pixels, width, height, channels, bytes)) {
    throw std::runtime_error("cannot encode the picture for " + path);
  }
  writeSnapshotFile(path,
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void writeSnapshotFile(const std::string& path, std::string_view bytes) {
  // Opened without blocking: a named pipe in the file's place would hold the open until
  // somebody reads it. With nobody reading, the open fails; with somebody, it is no file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    throw std::runtime_error("cannot write " + path + ": " +
                             (errno == ENXIO ? "it is not a plain file" : std::strerror(errno)));
  }
  struct stat info {};
  std::string problem;
  // A pipe that has a reader opens without error, so the type is checked on the open descriptor
  // before any byte is written.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = "it is not a plain file";
  } else if (!writeAll(fd, bytes)) {
    problem = std::strerror(errno);
  }
  // The descriptor is closed after a failure too, and a close error counts only if no earlier
  // problem was recorded.
  if (::close(fd) != 0 && problem.empty()) {
    problem = std::strerror(errno);
  }
  if (!problem.empty()) {
    throw std::runtime_error("cannot write " + path + ": " + problem);
  }
}

void writePng(const std::string& path, const Screen& screen) {
  std::vector<std::uint8_t> rgb;
  screen.renderRgb(rgb);
  writePngFile(path, rgb, screen.pixelWidth(), Screen::kHeight, 3);
}

}  // namespace vorlix
