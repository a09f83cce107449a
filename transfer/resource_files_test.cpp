// The resource files of each unit family and the KD6 ResourcePack.
#include "transfer/resource_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/temporary_folder.h"
#include "transfer/image_folder_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using ResourceFiles = PlaceholderImages;

// Reads the named file whole from QUARNET_IMAGE_FOLDER, in binary mode so the bytes compare
// exactly with what the resource set holds.
Bytes FileBytes(const std::string& name) {
  std::ifstream in(std::string(QUARNET_IMAGE_FOLDER) + "/" + name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// CRC-16/MODBUS, bit by bit.
uint16_t Crc(const uint8_t* bytes, size_t count) {
  // The register starts at all ones and each byte is folded into its low end. It is then shifted
  // out bit by bit, XORing 0xA001 whenever the bit leaving is 1. No bytes at all give 0xFFFF back.
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

// Reads size bytes from offset, the first as the most significant: bytes 0x01 0x00 give 256. The
// caller keeps offset + size within the vector and size at most 4.
uint32_t BigEndian(const Bytes& bytes, size_t offset, int size) {
  uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = value << 8 | bytes[offset + static_cast<size_t>(i)];
  return value;
}

// Each case gives a card and mcu, how many resource files the set holds and the length of its
// first language file. The same card with another mcu (647 with 3 and with 7) gets other files, so
// both numbers pick the set.
TEST_F(ResourceFiles, EachFamilyHasItsFilesInSendingOrder) {
  struct Case {
    int card, mcu, count;
    uint32_t firstLanguageLength;
  };
  // A count of 0 means the family has no resource files. The other counts follow the files checked
  // below: 7 language files alone, 7 + image + 16 fonts + 4 = 28 for 647, and 7 + pack + 4 = 12
  // for 653.
  const Case cases[] = {{648, 5, 7, 30027}, {648, 4, 7, 30027}, {659, 6, 7, 29239},  {647, 3, 28, 13065},
                        {647, 7, 28, 30880}, {653, 6, 12, 30699}, {649, 5, 0, 0},     {652, 7, 0, 0}};
  // File numbers of the seven language files in sending order. The number less 480 is the language
  // index, so 486 carries 6 in its fourth byte.
  const uint16_t languages[] = {480, 481, 482, 483, 485, 486, 490};
  for (const Case& c : cases) {
    ResourceFileList list = ResourceFileSet(c.card, c.mcu);
    ASSERT_EQ(list.count, c.count) << c.card;
    // The count is asserted first, so an empty list is never indexed.
    if (c.count == 0) continue;
    EXPECT_EQ(list.files[0].bytes.length, c.firstLanguageLength) << c.card;
    for (int i = 0; i < 7; ++i) {
      const ResourceFile& file = list.files[i];
      EXPECT_EQ(file.fileNumber, languages[i]) << c.card;
      EXPECT_EQ(file.drive, 1);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.bytes.data), 2), "ST");
      EXPECT_EQ(file.bytes.data[3], languages[i] - 480) << "the language index is the fourth byte";
    }
  }
  // The 647/3 set: after the languages come image 256, then fonts 448 to 463, then files 432 to
  // 435.
  ResourceFileList kd5 = ResourceFileSet(647, 3);
  EXPECT_EQ(kd5.files[7].fileNumber, 256);
  EXPECT_EQ(kd5.files[7].bytes.length, 154387u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(kd5.files[7].bytes.data), 2), "im");
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(kd5.files[8 + i].fileNumber, 448 + i);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kd5.files[8 + i].bytes.data), 3), "fo$");
  }
  EXPECT_EQ(kd5.files[9].bytes.length, 104853u);
  EXPECT_EQ(kd5.files[23].bytes.length, 10613u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(kd5.files[24 + i].fileNumber, 432 + i);
}

TEST_F(ResourceFiles, TheKd6ResourcePackHoldsImageAndFontsInvertedWithTheirCrcs) {
  ResourceFileList kd6 = ResourceFileSet(653, 6);
  ASSERT_EQ(kd6.count, 12);
  const ResourceFile& packFile = kd6.files[7];
  // The pack goes to drive 177 as file 0, while the four files after it stay on drive 1.
  EXPECT_EQ(packFile.drive, 177);
  EXPECT_EQ(packFile.fileNumber, 0);
  // Every entry costs 8 bytes beyond its file (2 for the number, 4 for the length, 2 for the CRC).
  // That gives the image's 112461 + 8, the 17 fonts' 165736 + 17 × 8 and a 2-byte end mark, 278343
  // in all.
  ASSERT_EQ(packFile.bytes.length, 112461u + 8 + 165736 + 17 * 8 + 2);
  EXPECT_EQ(packFile.bytes.length, 278343u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(kd6.files[8 + i].fileNumber, 432 + i);
    EXPECT_EQ(kd6.files[8 + i].drive, 1);
  }

  Bytes pack(packFile.bytes.data, packFile.bytes.data + packFile.bytes.length);
  // Every byte of the pack is stored complemented; undoing that here lets the entries be read as
  // plain numbers and bytes.
  for (uint8_t& byte : pack) byte = static_cast<uint8_t>(~byte);
  std::vector<std::string> names = {"image-KD6-256.res"};
  for (int font = 448; font <= 464; ++font) names.push_back("font-KD6-" + std::to_string(font) + ".res");
  size_t at = 0;
  for (const std::string& name : names) {
    Bytes file = FileBytes(name);
    // The file number is big-endian: 256 for the image, and for a font the three digits at offset
    // 9, e.g. 448 from "font-KD6-448.res".
    EXPECT_EQ(BigEndian(pack, at, 2), name == names[0] ? 256u : std::stoul(name.substr(9, 3))) << name;
    ASSERT_EQ(BigEndian(pack, at + 2, 4), file.size()) << name;
    EXPECT_TRUE(std::equal(file.begin(), file.end(), pack.begin() + static_cast<long>(at + 6))) << name;
    uint16_t crc = Crc(file.data(), file.size());
    EXPECT_EQ(pack[at + 6 + file.size()], crc & 0xFF) << name << ": the CRC's low byte first";
    EXPECT_EQ(pack[at + 7 + file.size()], crc >> 8) << name;
    // Steps over the 6-byte header, the file and its 2-byte CRC to the next entry.
    at += file.size() + 8;
  }
  // Exactly two bytes follow the last entry, both zero once complemented back, so 0xFF 0xFF as
  // stored.
  EXPECT_EQ(pack.size() - at, 2u);
  EXPECT_EQ(pack[at], 0);
  EXPECT_EQ(pack[at + 1], 0);
}

// A file of another kind under a resource file's name is refused before it is sent,
// naming the file and what is wrong with it.
TEST_F(ResourceFiles, AFileThatIsNotWhatItsNameSaysIsRefused) {
  struct Case {
    const char* file;
    std::string bytes;  // what the file holds instead
    int card, mcu;
    const char* fault;
  };
  // The first four bytes of a real KD5 language file, which begin "ST", written under the image's
  // name.
  std::string kd5Language(reinterpret_cast<const char*>(FileBytes("language-KD5-480.res").data()), 4);
  // Begins like a language file, but its fourth byte is 1 while it sits under the name of language
  // 482, whose index is 2.
  std::string kt7Language = std::string("ST") + '\0' + '\1' + "text";
  const Case cases[] = {
      {"image-KD6-256.res", "XXXX filler", 653, 6,
       " is not an image file: it begins with \"XX\" where an image file begins with \"im\""},
      {"image-KD5-256.res", kd5Language, 647, 7,
       " is not an image file: it begins with \"ST\" where an image file begins with \"im\""},
      {"language-KT7-482.res", kt7Language, 659, 6,
       " is the language file of language 1, not of language 2 \\(its fourth byte\\)"},
      {"font-KD5-450.res", "fo", 647, 3, " holds 2 bytes, too few for a font file"},
  };
  for (const Case& c : cases) {
    TemporaryFolder images("resource-files");
    std::filesystem::copy(QUARNET_IMAGE_FOLDER, images.Path());
    images.Write(c.file, c.bytes);
    SetVariable("VELANTORIMAGEDIR", images.Path());
    // A death test on Windows runs the test again in a new process, whose folder has another name.
    EXPECT_STOPS(ResourceFileSet(c.card, c.mcu), "Resource file .*/" + std::string(c.file) + c.fault +
                                                     ". Replace it with the unit maker's file; no unit has been changed.")
        << c.file;
  }
}

// The pack's end mark needs two bytes of room; a file needs its length and 8.
TEST(ResourcePack, CapacityDecidesTheEndMarkAndStopsAFileThatDoesNotFit) {
  struct Case {
    uint32_t length;
    size_t packed;
  };
  // One file costs its length + 8. At Capacity - 9 that is Capacity - 1, leaving one byte, too
  // little for the end mark, so the pack ends on the complemented CRC high byte. At Capacity - 10
  // it is Capacity - 2, and the end mark fills the last two bytes, ending in 0xFF.
  const Case cases[] = {{ResourcePackCapacity - 9, ResourcePackCapacity - 1},
                        {ResourcePackCapacity - 10, ResourcePackCapacity}};
  for (const Case& c : cases) {
    Bytes bytes(c.length, 0x11);
    ResourceFile file{300, 1, ImageSlot{bytes.data(), c.length}};
    Bytes pack;
    BuildResourcePack(&file, 1, pack);
    EXPECT_EQ(pack.size(), c.packed) << c.length;
    EXPECT_EQ(pack.back(), c.packed == ResourcePackCapacity ? 0xFF : static_cast<uint8_t>(~(Crc(bytes.data(), bytes.size()) >> 8)));
  }
  // Capacity - 7 + 8 is one byte over the capacity, so building stops with the message.
  Bytes bytes(ResourcePackCapacity - 7, 0x11);
  ResourceFile file{300, 1, ImageSlot{bytes.data(), static_cast<uint32_t>(bytes.size())}};
  Bytes pack;
  EXPECT_STOPS(BuildResourcePack(&file, 1, pack), "Cannot update unit resource file - too large");
}

}  // namespace
