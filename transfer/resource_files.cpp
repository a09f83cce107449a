#include "transfer/resource_files.h"

#include <algorithm>
#include <map>
#include <string>

#include "generic/checksum.h"
#include "runtime/log.h"
#include "runtime/path.h"
#include "transfer/image_files.h"

namespace {

constexpr int LanguageIndexes[] = {0, 1, 2, 3, 5, 6, 10};
constexpr uint16_t FirstLanguageFile = 480;
constexpr uint16_t ImageFile = 256;
constexpr uint16_t FirstFontFile = 448;
constexpr int Kd5Fonts = 16;
constexpr int Kd6Fonts = 17;
constexpr uint16_t FirstTemplateFile = 432;
constexpr int Templates = 4;

// Packs by image folder: the list hands out pointers into them.
std::map<std::string, std::vector<uint8_t>> packs;

String Numbered(std::string_view stem, int number) {
  String name = String::Copy(stem);
  StringStream out(name);
  PutInt(out, number);
  PutText(out, ".res");
  return name;
}

void Add(ResourceFileList& list, uint16_t fileNumber, uint8_t drive, ImageSlot bytes) {
  list.files[list.count++] = ResourceFile{fileNumber, drive, bytes};
}

// What a resource file's first bytes say it is. The unit takes whatever arrives under
// a file number, so a language file copied over the image file, or a damaged pack,
// would be sent, accepted and shown as garbage; the marker is all of a resource file
// the tool can judge before anything reaches a unit.
struct ResourceKind {
  const char* name;  // with its article, as a message names it
  std::string_view marker;
  int languageIndex;  // the fourth byte of a language file; -1 for other kinds
};

constexpr ResourceKind AnyFile{"", "", -1};
constexpr ResourceKind ImageKind{"an image file", "im", -1};
constexpr ResourceKind FontKind{"a font file", "fo$", -1};

ResourceKind LanguageKind(int index) { return ResourceKind{"a language file", "ST", index}; }

// Its first bytes as text for a message: printable characters kept, others as '?'.
std::string Opening(const ImageSlot& bytes, size_t count) {
  std::string text;
  for (size_t i = 0; i < std::min<size_t>(count, bytes.length); ++i) {
    char c = static_cast<char>(bytes.data[i]);
    text += c >= 32 && c < 127 ? c : '?';
  }
  return text;
}

void RequireKind(std::string_view fileName, const ImageSlot& bytes, const ResourceKind& kind) {
  String fault;
  std::string_view marker = kind.marker;
  size_t needed = kind.languageIndex >= 0 ? 4 : marker.size();
  std::string_view opening(reinterpret_cast<const char*>(bytes.data), std::min<size_t>(bytes.length, marker.size()));
  if (bytes.length < needed) {
    fault = TextOf(" holds ", bytes.length, bytes.length == 1 ? " byte" : " bytes", ", too few for ", kind.name);
  } else if (opening != marker) {
    std::string found = Opening(bytes, marker.size());
    fault = TextOf(" is not ", kind.name, ": it begins with \"", std::string_view(found), "\" where ", kind.name,
                   " begins with \"", marker, "\"");
  } else if (kind.languageIndex >= 0 && bytes.data[3] != kind.languageIndex) {
    fault = TextOf(" is the language file of language ", bytes.data[3], ", not of language ", kind.languageIndex,
                   " (its fourth byte)");
  } else {
    return;
  }
  String message = Concatenate("Resource file ", Concatenate(AddSeparator(ImageFolder()).View(), fileName).View());
  message.Append(fault);
  message.Append(". Replace it with the unit maker's file; no unit has been changed.");
  FatalError(message);
}

void AddFile(ResourceFileList& list, uint16_t fileNumber, std::string_view stem, const ResourceKind& kind) {
  String fileName = Numbered(stem, fileNumber);
  ImageSlot bytes = RequireResourceFile(fileName);
  if (kind.name[0] != '\0') RequireKind(fileName.View(), bytes, kind);
  Add(list, fileNumber, ResourceDrive, bytes);
}

void AddLanguages(ResourceFileList& list, std::string_view family) {
  String stem = Concatenate("language-", family);
  stem.Append('-');
  for (int index : LanguageIndexes) {
    AddFile(list, static_cast<uint16_t>(FirstLanguageFile + index), stem, LanguageKind(index));
  }
}

void AddTemplates(ResourceFileList& list) {
  for (int i = 0; i < Templates; ++i) {
    AddFile(list, static_cast<uint16_t>(FirstTemplateFile + i), "template-", AnyFile);
  }
}

void AddKd5Files(ResourceFileList& list) {
  AddFile(list, ImageFile, "image-KD5-", ImageKind);
  for (int i = 0; i < Kd5Fonts; ++i) AddFile(list, static_cast<uint16_t>(FirstFontFile + i), "font-KD5-", FontKind);
  AddTemplates(list);
}

void AddKd6Pack(ResourceFileList& list) {
  std::vector<uint8_t>& pack = packs[std::string(FullPath(ImageFolder()).View())];
  if (pack.empty()) {
    ResourceFileList packed{};
    AddFile(packed, ImageFile, "image-KD6-", ImageKind);
    for (int i = 0; i < Kd6Fonts; ++i) {
      AddFile(packed, static_cast<uint16_t>(FirstFontFile + i), "font-KD6-", FontKind);
    }
    BuildResourcePack(packed.files, packed.count, pack);
  }
  Add(list, ResourcePackFile, ResourcePackDrive, ImageSlot{pack.data(), static_cast<uint32_t>(pack.size())});
}

void AppendBigEndian(std::vector<uint8_t>& bytes, uint32_t value, int size) {
  for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

ResourceFileList ResourceFileSet(int cardNumber, int mcu) {
  ResourceFileList list{};
  switch (cardNumber) {
    case 648: AddLanguages(list, "KT5"); break;
    case 659: AddLanguages(list, "KT7"); break;
    case 647:
      AddLanguages(list, mcu == 3 ? "KD5-LPC2478" : "KD5");
      AddKd5Files(list);
      break;
    case 653:
      AddLanguages(list, "KD6");
      AddKd6Pack(list);
      AddTemplates(list);
      break;
  }
  return list;
}

void BuildResourcePack(const ResourceFile* files, int count, std::vector<uint8_t>& pack) {
  pack.clear();
  uint64_t room = ResourcePackCapacity;
  for (int i = 0; i < count; ++i) {
    const ImageSlot& file = files[i].bytes;
    if (room < uint64_t{file.length} + 8) FatalError("Cannot update unit resource file - too large");
    AppendBigEndian(pack, files[i].fileNumber, 2);
    AppendBigEndian(pack, file.length, 4);
    pack.insert(pack.end(), file.data, file.data + file.length);
    // CrcOf gives the register with its bytes swapped: written high byte first, the
    // register's low byte leads.
    AppendBigEndian(pack, CrcOf(std::string_view(reinterpret_cast<const char*>(file.data), file.length)), 2);
    room -= uint64_t{file.length} + 8;
  }
  if (room > 1) pack.insert(pack.end(), 2, 0);
  for (uint8_t& byte : pack) byte = static_cast<uint8_t>(~byte);
}
