// Build-time tool: finds the VGA BIOS character tables and default palettes inside a
// VGA BIOS ROM image, checks each by CRC-32, and writes them out as C++ tables.
//
//   extract_vga_rom ROM_IMAGE OUTPUT.cpp
//
// The tables are located by content (a short, well-known stretch of each table) rather
// than by offset, so any build of the ROM that carries byte-identical tables works.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Table {
  const char* name;
  size_t length;
  std::vector<uint8_t> anchor;  // bytes known to stand in the table ...
  size_t anchorOffset;          // ... at this offset
  uint32_t crc;                 // CRC-32 of the whole table
};

const Table kTables[] = {
    // 8x8 glyphs of all 256 codes; anchored on the capital A.
    {"VgaFont8x8", 2048, {0x30, 0x78, 0xcc, 0xcc, 0xfc, 0xcc, 0xcc, 0x00}, 0x41 * 8, 0x91b60651},
    // 8x16 glyphs of all 256 codes; anchored on the capital A.
    {"VgaFont8x16", 4096,
     {0x00, 0x00, 0x10, 0x38, 0x6c, 0xc6, 0xc6, 0xfe, 0xc6, 0xc6, 0xc6, 0xc6, 0x00, 0x00, 0x00, 0x00},
     0x41 * 16, 0x3c0aa3ee},
    // Default palette of the 256-colour mode; anchored on the start of its grey ramp (entry 16).
    {"VgaPalette256", 768, {0x00, 0x00, 0x00, 0x05, 0x05, 0x05, 0x08, 0x08, 0x08, 0x0b, 0x0b, 0x0b}, 48,
     0xff44cf88},
    // The 64 colours of the 16-colour modes, indexed by the 6-bit rgbRGB attribute value.
    {"VgaPaletteEga64", 192,
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x2a, 0x00, 0x2a, 0x00, 0x00, 0x2a, 0x2a, 0x2a, 0x00, 0x00, 0x2a,
      0x00, 0x2a, 0x2a, 0x2a, 0x00, 0x2a, 0x2a, 0x2a},
     0, 0xa3d2aa58},
};

bool FindTable(const std::vector<uint8_t>& rom, const Table& t, size_t* start) {
  if (rom.size() < t.length) return false;
  for (size_t pos = 0; pos + t.anchor.size() <= rom.size(); ++pos) {
    if (pos < t.anchorOffset) continue;
    size_t begin = pos - t.anchorOffset;
    if (begin + t.length > rom.size()) break;
    if (!std::equal(t.anchor.begin(), t.anchor.end(), rom.begin() + static_cast<long>(pos))) continue;
    uint32_t crc = static_cast<uint32_t>(crc32(0L, rom.data() + begin, static_cast<uInt>(t.length)));
    if (crc == t.crc) {
      *start = begin;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ROM_IMAGE OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s (is Debian's vgabios package installed?)\n", argv[0], argv[1]);
    return 1;
  }
  std::vector<uint8_t> rom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  std::string out = "// Generated from a VGA BIOS ROM image by extract_vga_rom. Do not edit.\n";
  out += "#include \"vga_rom.h\"\n\n";
  for (const Table& t : kTables) {
    size_t start = 0;
    if (!FindTable(rom, t, &start)) {
      std::fprintf(stderr, "%s: %s not found in %s (no stretch with CRC-32 %08x)\n", argv[0], t.name, argv[1],
                   t.crc);
      return 1;
    }
    out += "const uint8_t " + std::string(t.name) + "[" + std::to_string(t.length) + "] = {";
    for (size_t i = 0; i < t.length; ++i) {
      if (i % 16 == 0) out += "\n   ";
      char buf[8];
      std::snprintf(buf, sizeof buf, " 0x%02x,", rom[start + i]);
      out += buf;
    }
    out += "\n};\n\n";
  }
  std::ofstream o(argv[2], std::ios::binary);
  o << out;
  return o ? 0 : 1;
}
