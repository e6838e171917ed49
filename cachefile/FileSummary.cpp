// The file summary texts.
#include "FileSummary.h"

#include <cstdint>
#include <memory>
#include <string_view>

#include "ByteSource.h"
#include "ChunkWalker.h"
#include "Format.h"
#include "host/FormatText.h"
#include "host/TextConvert.h"

namespace {

constexpr size_t kShortTextUnits = 32;  // wide characters of the panel's short text buffers
constexpr size_t kNotesUnits = 320;

// A UTF-8 text as the panel shows it: empty when it does not convert or when its wide form
// and terminator do not fit the buffer.
std::wstring PanelText(std::string_view utf8, size_t units) {
    std::wstring wide;
    if (!Utf8ToWide(utf8, wide) || Utf16Length(wide) + 1 > units)
        return {};
    return wide;
}

// The NUL-terminated text of a fixed field; a full field has no terminator.
std::string_view FieldText(const hmf::FileHeader& h, size_t offset, size_t size) {
    const char* p = reinterpret_cast<const char*>(h.info.data() + offset);
    size_t n = 0;
    while (n < size && p[n] != '\0')
        ++n;
    return {p, n};
}

std::wstring SizeText(std::int64_t bytes) {
    std::int64_t kb = (bytes + 512) / 1024;
    if (kb < 1024)
        return FormatText(L"%d KB", kb);
    float mb = static_cast<float>(kb) / 1024;
    if (mb <= 1024.0f)
        return FormatText(L"%0.1f MB", mb);
    return FormatText(L"%0.1f GB", mb / 1024);
}

std::wstring FramesText(const hmf::HeadBody& head, int version) {
    if (head.endFrame == hmf::kEndFrameNeverWritten)
        return FormatText(L"Unknown (%d fps)", head.fps);
    if (version >= hmf::kInclusiveEndVersion) {
        // 64 bits: a range spanning most of the 32-bit frame numbers must not overflow.
        std::int64_t frames = std::int64_t{head.endFrame} - head.startFrame + 1;
        return FormatText(L"%d (%d fps)", frames, head.fps);
    }
    // Older files store the range in frames of their own rate; without a rate there is no count.
    if (head.fps == 0)
        return {};
    std::uint32_t span =
        static_cast<std::uint32_t>(head.endFrame) - static_cast<std::uint32_t>(head.startFrame);
    auto frames = static_cast<std::int32_t>(span / head.fps + 1);
    return FormatText(L"%d (%d fps)", frames, head.fps);
}

}  // namespace

FileSummaryTexts ReadFileSummary(const std::wstring& path) {
    std::unique_ptr<FileSource> file = path.empty() ? nullptr : FileSource::Open(path);
    if (!file)
        return {};
    return SummariseCache(*file);
}

FileSummaryTexts SummariseCache(ByteSource& source) {
    ByteSource* file = &source;
    FileSummaryTexts out;
    out.opened = true;

    std::string_view meshName, artist, project, notes;
    std::wstring reason;  // why the file cannot be summarised, shown in place of the notes
    hmf::HeadBody head;
    bool haveHead = false;

    out.bytes = file->Size();
    hmf::ChunkWalker walk(*file);
    const hmf::ReadFault headerFault = walk.ReadHeader();
    const hmf::FileHeader& header = walk.Header();
    out.magicMatched =
        headerFault != hmf::ReadFault::ShortHeader && headerFault != hmf::ReadFault::NotACacheFile;
    out.versionAccepted = out.magicMatched && headerFault != hmf::ReadFault::IncompatibleVersion;
    if (out.magicMatched) {
        out.formatVersion = header.version;
        out.readerVersion = header.readerVersion;
    }
    if (!out.magicMatched) {
        reason = L"Invalid Format";
    } else if (!out.versionAccepted) {
        reason = FormatText(L"Unsupported File Version: %d", header.version);
    } else {
        artist = FieldText(header, hmf::kInfoArtistOffset, hmf::kInfoShortTextSize);
        project = FieldText(header, hmf::kInfoProjectOffset, hmf::kInfoShortTextSize);
        meshName = FieldText(header, hmf::kInfoMeshNameOffset, hmf::kInfoShortTextSize);
        notes = FieldText(header, hmf::kInfoNotesOffset, hmf::kInfoNotesSize);
        // The first chunk, when it is a HEAD whose body is whole; its range is not judged here.
        if (headerFault == hmf::ReadFault::None) {
            const hmf::ChunkWalker::Chunk chunk = walk.Next();
            haveHead = chunk == hmf::ChunkWalker::Chunk::Head ||
                       walk.Fault() == hmf::ReadFault::HeadRangeTooLarge;
            head = walk.Head();
        }
    }

    out.meshName = PanelText(meshName, kShortTextUnits);
    out.artist = PanelText(artist, kShortTextUnits);
    out.project = PanelText(project, kShortTextUnits);
    out.notes = reason.empty() ? PanelText(notes, kNotesUnits) : reason;

    out.headRead = haveHead;
    out.head = head;
    if (haveHead) {
        out.size = SizeText(file->Size());
        out.frames = FramesText(head, header.version);
        out.version = FormatText(L"%d", header.version);
    }
    return out;
}
