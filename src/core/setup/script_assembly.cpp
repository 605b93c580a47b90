/*
 * Builds the setup script as a list of lines with a parallel list of origins, and maps positions
 * in the script back through those origins. Assembly collects both lists;
 * AssembleScriptWithOrigins feeds it the prelude and then the routines, and Take hands the result
 * over. PlaceInAssembly sees the origins alone, so it relies on an index meaning the same line in
 * both lists and on the offset and length recorded for each value.
 */
#include "core/setup/script_assembly.h"

#include "core/text/lines.h"

namespace setup {
namespace {

// "<before><n><after>": the names and headers of the numbered routines.
std::string Numbered(std::string_view before, std::int32_t n, std::string_view after) {
    std::string text(before);
    text += std::to_string(n);
    text += after;
    return text;
}

// Its routines take views: each call passes literals, which would otherwise each be made into a string
// (and freed) at the call.
class Assembly {
public:
    void AddGenerated(std::string line) { Add(std::move(line), LineOrigin{}); }

    // Offset and length count bytes of the finished line. With the prefix "  Result := " (12
    // bytes) and the value "IsWin64" (7), the value fills columns 13 to 19, which PlaceInAssembly
    // turns back into 1 to 7.
    void AddValue(std::string_view prefix, std::string_view value, std::string_view suffix,
                  std::u16string_view section, std::u16string_view key) {
        LineOrigin origin;
        origin.kind = LineOrigin::Kind::Value;
        origin.section = section;
        origin.key = key;
        origin.offset = prefix.size();
        origin.length = value.size();
        std::string line(prefix);
        line += value;
        line += suffix;
        Add(std::move(line), std::move(origin));
    }

    void AddCustomCode(const std::string& code) {
        std::int32_t number = 0;
        for (std::string& line : text::SplitLines(code)) {
            LineOrigin origin;
            origin.kind = LineOrigin::Kind::CustomCode;
            origin.customLine = ++number;
            Add(std::move(line), std::move(origin));
        }
    }

    // header, "begin", the value with its prefix and suffix, "end;"
    void AddRoutine(std::string header, std::string_view prefix, std::string_view value, std::string_view suffix,
                    std::u16string_view section, std::u16string_view key) {
        LineOrigin declares;
        // "procedure Name;" or "function Name: Boolean;"
        const std::size_t start = header.find(' ') + 1;
        // Cuts the name between the first space and the next colon or semicolon: "function
        // ListItem2Visible: Boolean;" gives "ListItem2Visible". This has to happen before the
        // header is moved away below.
        declares.routine = header.substr(start, header.find_first_of(":;", start) - start);
        Add(std::move(header), std::move(declares));
        AddGenerated("begin");
        AddValue(prefix, value, suffix, section, key);
        AddGenerated("end;");
    }

    // Moves the lists out, so it has to be the last call.
    AssembledScript Take() { return std::move(script_); }

private:
    // The one place that grows the lists; adding to both here keeps them the same length.
    void Add(std::string line, LineOrigin origin) {
        script_.lines.push_back(std::move(line));
        script_.origins.push_back(std::move(origin));
    }
    AssembledScript script_;
};

void AddPrelude(Assembly& script, const std::optional<std::string>& customCode) {
    for (const char* line : {"const", "WAIT_NONE=0;", "WAIT_FOR_EXIT=1;", "WAIT_FOR_INPUT_IDLE=2;"}) {
        script.AddGenerated(line);
    }
    if (customCode) script.AddCustomCode(*customCode);
}

}  // namespace

std::vector<std::string> ScriptPrelude(const std::optional<std::string>& customCode) {
    Assembly script;
    AddPrelude(script, customCode);
    return script.Take().lines;
}

AssembledScript AssembleScriptWithOrigins(const config::TTntIniFile& ini,
                                          const std::vector<menu::TListItemInfo>& items,
                                          const std::optional<std::string>& customCode,
                                          const text::CodePage& ansi) {
    // The value is converted before it is measured, so recorded lengths are in code page bytes,
    // not UTF-16 units.
    auto read = [&](std::u16string_view section, std::u16string_view key) {
        return ansi.FromWide(ini.ReadString(section, key));
    };
    Assembly script;
    // A routine whose body is the value of a key.
    auto addValueRoutine = [&](const char* header, std::u16string_view section, std::u16string_view key) {
        script.AddRoutine(header, "", read(section, key), "", section, key);
    };
    AddPrelude(script, customCode);

    for (const menu::TListItemInfo& item : items) {
        // Without this an empty snippet would become "Result := ;", which is no valid statement.
        if (item.VisibleCode.empty()) continue;
        script.AddRoutine(Numbered("function ListItem", item.Number, "Visible: Boolean;"), "  Result := ",
                          item.VisibleCode, ";", menu::ListItemSection(item.Number), u"Visible");
    }

    addValueRoutine("procedure InfoOnClick;", u"Info", u"OnClick");

    // There is no test for empty code here: an entry without a snippet still gets its procedure,
    // with an empty line as the body.
    for (const menu::TListItemInfo& item : items) {
        script.AddRoutine(Numbered("procedure ListItem", item.Number, "OnClick;"), "", item.OnClickCode, "",
                          menu::ListItemSection(item.Number), u"OnClick");
    }
    for (const menu::TListItemInfo& item : items) {
        if (item.InfoLinkClickCode.empty()) continue;
        script.AddRoutine(Numbered("procedure InfoLink", item.Number, "OnClick;"), "",
                          item.InfoLinkClickCode, "", menu::ListItemSection(item.Number), u"InfoLinkClick");
    }

    addValueRoutine("procedure ExtractCatOnClick;", u"NetworkInstall", u"ExtractCat");
    std::string catVisible = read(u"NetworkInstall", u"ExtractCatVisible");
    if (!catVisible.empty()) {
        script.AddRoutine("function ExtractCatVisible: Boolean;", "Result := ", catVisible, "", u"NetworkInstall",
                          u"ExtractCatVisible");
    }
    addValueRoutine("procedure ExtractCADOnClick;", u"NetworkInstall", u"ExtractCAD");
    addValueRoutine("procedure NetInstInfo;", u"NetworkInstall", u"Info");
    return script.Take();
}

std::vector<std::string> AssembleScript(const config::TTntIniFile& ini,
                                        const std::vector<menu::TListItemInfo>& items,
                                        const std::optional<std::string>& customCode,
                                        const text::CodePage& ansi) {
    return AssembleScriptWithOrigins(ini, items, customCode, ansi).lines;
}

AuthorPlace PlaceInAssembly(const std::vector<LineOrigin>& origins, int line, int column) {
    AuthorPlace place;
    const int count = static_cast<int>(origins.size());
    int index = line - 1;
    // A position outside the script becomes column 1 of the last line. With no origins at all
    // index is -1, the loop below does not run and the default place is returned.
    if (index < 0 || index >= count || column < 1) {
        index = count - 1;
        column = 1;
    }
    // Generated text after the author's (the "end;" of a routine, the next header), and the empty
    // values among it: the author's text before it left something open.
    int blamed = index;
    for (; blamed >= 0; --blamed) {
        const LineOrigin& o = origins[blamed];
        if (o.kind == LineOrigin::Kind::CustomCode) break;
        // An empty value stops the search only when the position is on its own line; farther back
        // it is passed over like generated text.
        if (o.kind == LineOrigin::Kind::Value && (o.length > 0 || blamed == index)) break;
    }
    if (blamed < 0) return place;
    const LineOrigin& o = origins[blamed];
    place.index = static_cast<std::size_t>(blamed);
    place.atEnd = blamed != index;
    if (o.kind == LineOrigin::Kind::CustomCode) {
        place.kind = AuthorPlace::Kind::CustomCode;
        // No length is recorded for a custom code line, so its end column is unknown and 1 is used
        // when the position came from a later line.
        place.column = place.atEnd ? 1 : column;
        return place;
    }
    place.kind = AuthorPlace::Kind::Value;
    const int length = static_cast<int>(o.length);
    // A position on the "end;" after a 7-byte value gives column 8. On the value's own line with
    // offset 12, column 15 gives 3, a column in the prefix is raised to 1, and one past the value,
    // such as on the ";", also gives 8 and sets atEnd.
    int inValue = place.atEnd ? length + 1 : column - static_cast<int>(o.offset);
    if (inValue < 1) inValue = 1;
    if (inValue > length) {
        inValue = length + 1;
        place.atEnd = true;
    }
    place.column = inValue;
    return place;
}

// These must stay the upper-case form of the names in the routine headers above: item 2 gives
// LISTITEM2VISIBLE for ListItem2Visible.
std::string ListItemVisibleName(std::int32_t n) { return Numbered("LISTITEM", n, "VISIBLE"); }
std::string ListItemOnClickName(std::int32_t n) { return Numbered("LISTITEM", n, "ONCLICK"); }
std::string InfoLinkOnClickName(std::int32_t n) { return Numbered("INFOLINK", n, "ONCLICK"); }

}  // namespace setup
