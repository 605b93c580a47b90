#include "core/setup/script_assembly.h"

#include "core/text/lines.h"

namespace script {
namespace {

void AppendRoutine(std::vector<std::string>& lines, std::string header, std::string body) {
    lines.push_back(std::move(header));
    lines.push_back("begin");
    lines.push_back(std::move(body));
    lines.push_back("end;");
}

}  // namespace

std::vector<std::string> AssembleScript(const config::TTntIniFile& ini,
                                        const std::vector<menu::TListItemInfo>& items,
                                        const std::optional<std::string>& customCode,
                                        const text::CodePage& ansi) {
    auto read = [&](std::u16string_view section, std::u16string_view key) {
        return ansi.FromWide(ini.ReadString(section, key));
    };
    std::vector<std::string> lines = {"const", "WAIT_NONE=0;", "WAIT_FOR_EXIT=1;", "WAIT_FOR_INPUT_IDLE=2;"};

    if (customCode) {
        for (std::string& line : text::SplitLines(*customCode)) lines.push_back(std::move(line));
    }

    for (std::int32_t n = 1;; ++n) {
        std::u16string section = menu::ListItemSection(n);
        if (!ini.SectionExists(section)) break;
        std::string visible = read(section, u"Visible");
        if (visible.empty()) continue;
        AppendRoutine(lines, "function ListItem" + std::to_string(n) + "Visible: Boolean;",
                      "  Result := " + visible + ";");
    }

    AppendRoutine(lines, "procedure InfoOnClick;", read(u"Info", u"OnClick"));

    for (const menu::TListItemInfo& item : items) {
        AppendRoutine(lines, "procedure ListItem" + std::to_string(item.Number) + "OnClick;", item.OnClickCode);
    }
    for (const menu::TListItemInfo& item : items) {
        if (item.InfoLinkClickCode.empty()) continue;
        AppendRoutine(lines, "procedure InfoLink" + std::to_string(item.Number) + "OnClick;",
                      item.InfoLinkClickCode);
    }

    AppendRoutine(lines, "procedure ExtractCatOnClick;", read(u"NetworkInstall", u"ExtractCat"));
    std::string catVisible = read(u"NetworkInstall", u"ExtractCatVisible");
    if (!catVisible.empty()) {
        AppendRoutine(lines, "function ExtractCatVisible: Boolean;", "Result := " + catVisible);
    }
    AppendRoutine(lines, "procedure ExtractCADOnClick;", read(u"NetworkInstall", u"ExtractCAD"));
    AppendRoutine(lines, "procedure NetInstInfo;", read(u"NetworkInstall", u"Info"));
    return lines;
}

std::string CompileErrorText(const std::vector<std::string>& lines, const std::vector<std::string>& messages) {
    std::string script;
    for (const std::string& line : lines) script += line + "\r\n";
    std::string text = script + "\r\n";
    for (const std::string& message : messages) text += message + "\r\n";
    return text;
}

std::string ListItemVisibleName(std::int32_t n) { return "LISTITEM" + std::to_string(n) + "VISIBLE"; }
std::string ListItemOnClickName(std::int32_t n) { return "LISTITEM" + std::to_string(n) + "ONCLICK"; }
std::string InfoLinkOnClickName(std::int32_t n) { return "INFOLINK" + std::to_string(n) + "ONCLICK"; }

}  // namespace script
