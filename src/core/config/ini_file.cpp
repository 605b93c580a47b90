#include "core/config/ini_file.h"

#include "core/config/ini_parse.h"
#include "core/text/wide.h"

namespace config {
ShapedValue ShapeValue(std::u16string_view value) {
    ShapedValue shaped;
    value = value.substr(0, value.find(u'\0'));
    if (value.size() > 1 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0]) {
        value = value.substr(1, value.size() - 2);
        shaped.quotesRemoved = true;
    }
    shaped.cut = value.size() > kMaxValueLength;
    shaped.value = value.substr(0, kMaxValueLength);
    return shaped;
}

IniPosition ValuePosition(const IniKey& key) {
    // The quotation mark that a read removes (see ShapeValue), without shaping a copy of the value.
    std::u16string_view v(key.value);
    v = v.substr(0, v.find(u'\0'));
    const bool quoted = v.size() > 1 && (v[0] == u'"' || v[0] == u'\'') && v.back() == v[0];
    return IniPosition{key.line, key.valueColumn + (quoted ? 1 : 0)};
}

// One version of the file: what its stamp was, its bytes and their parsed form.
struct TTntIniFile::Snapshot {
    std::optional<FileStamp> stamp;     // nullopt: there was no file
    std::optional<std::string> bytes;   // nullopt: no file, or it could not be read
    // Shared, so that the sections a caller holds outlive a later version.
    // Not make_shared, which links the library's shared_ptr support into the release program (see
    // TBitmap::MakePixels).
    std::shared_ptr<const IniIndex> parsed{new IniIndex()};
    bool trusted = false;               // an equal stamp alone proves the file unchanged
};

TTntIniFile::TTntIniFile(std::u16string fileName, const FileSource& files, const text::CodePage& ansi)
    : fileName_(std::move(fileName)), files_(files), ansi_(ansi) {}

TTntIniFile::~TTntIniFile() = default;

const IniIndex& TTntIniFile::Current() const {
    // The time first and the stamp before the bytes: an edit that lands in between then leaves a newer
    // stamp than the one kept, or a write time too recent to trust, and the next read looks again.
    const std::int64_t now = files_.Now();
    std::optional<FileStamp> stamp = files_.Stamp(fileName_);
    if (snapshot_ && snapshot_->trusted && snapshot_->stamp == stamp) return *snapshot_->parsed;

    std::u16string failure;
    static_assert(kMaxFileBytes == 64 * 1024 * 1024, "the message names the limit");
    const bool tooLarge = stamp && stamp->size > kMaxFileBytes;
    if (tooLarge) failure = u"The file is larger than 64 MB, more than a setup configuration may be.";
    std::optional<std::string> bytes = stamp && !tooLarge ? files_.ReadAll(fileName_, &failure) : std::nullopt;
    readFailure_.reset();
    if (stamp && !bytes) readFailure_ = std::move(failure);
    if (stamp != seenStamp_ || !bytes) {
        seenStamp_ = stamp;
        seenSince_ = now;
    }
    // Settled: no file at all (one that appears brings a stamp), or one last written long enough ago
    // that a later edit must carry a later write time, by the distance of its write time from now or,
    // for a write time ahead of this clock, by how long the same stamp has been seen. A file that is
    // there but could not be read is tried again on the next read.
    const bool settled =
        stamp && (stamp->writeTime + SettleTime(stamp->writeTime) < now || now - seenSince_ > SettleTime(stamp->writeTime));
    const bool trusted = !stamp || (bytes && settled);
    if (!snapshot_ || snapshot_->bytes != bytes) {
        auto fresh = std::make_unique<Snapshot>();
        if (bytes) fresh->parsed.reset(new IniIndex(ParseIni(DecodeIniText(*bytes, ansi_))));
        fresh->bytes = std::move(bytes);
        snapshot_ = std::move(fresh);
    }
    snapshot_->stamp = stamp;
    snapshot_->trusted = trusted;
    return *snapshot_->parsed;
}

std::optional<std::u16string> TTntIniFile::ReadFailure() const {
    Current();
    return readFailure_;
}

std::shared_ptr<const std::vector<IniSection>> TTntIniFile::Sections() const {
    std::shared_ptr<const IniIndex> parsed = Index();
    return std::shared_ptr<const std::vector<IniSection>>(parsed, &parsed->Sections());
}

std::shared_ptr<const IniIndex> TTntIniFile::Index() const {
    Current();
    return snapshot_->parsed;
}

std::u16string TTntIniFile::ReadString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view def) const {
    const IniIndex& file = Current();
    if (const IniSection* s = file.FindSection(text::TrimBlanks(section))) {
        if (const IniKey* k = file.FindKey(*s, text::TrimBlanks(key))) return ShapeValue(k->value).value;
    }
    return std::u16string(def);
}

std::optional<IniPosition> TTntIniFile::Position(std::u16string_view section, std::u16string_view key) const {
    const IniIndex& file = Current();
    const IniSection* s = file.FindSection(text::TrimBlanks(section));
    if (!s) return std::nullopt;
    if (key.empty()) return IniPosition{s->line, 1};
    const IniKey* k = file.FindKey(*s, text::TrimBlanks(key));
    if (!k) return std::nullopt;
    return ValuePosition(*k);
}

std::vector<std::u16string> TTntIniFile::ReadSection(std::u16string_view section) const {
    const IniIndex& file = Current();
    std::vector<std::u16string> names;
    if (const IniSection* s = file.FindSection(text::TrimBlanks(section))) {
        for (std::size_t i = 0; i < file.ListedKeys(*s); ++i) names.push_back(s->keys[i].name);
    }
    return names;
}

bool TTntIniFile::SectionExists(std::u16string_view section) const {
    const IniIndex& file = Current();
    const IniSection* s = file.FindSection(text::TrimBlanks(section));
    return s && file.ListedKeys(*s) > 0;
}

bool TTntIniFile::ValueExists(std::u16string_view section, std::u16string_view key) const {
    const IniIndex& file = Current();
    const IniSection* s = file.FindSection(text::TrimBlanks(section));
    if (!s) return false;
    // Only the listed keys count; an equal name after an empty one is not in the system's list.
    const IniKey* k = file.FindKey(*s, key);
    return k && file.Position(*s, *k) < file.ListedKeys(*s);
}

}  // namespace config
