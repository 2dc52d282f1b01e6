/*
 * Holds a fixed table of small pages and serves it two ways: HtmlPageText looks up one page's text
 * by name, and WriteHtmlPages puts every page on disk. Both read HtmlPages, so what a caller
 * compares against and what lies in the folder come from the same literals.
 */
#include "forge/html_page_files.h"

#include <filesystem>

#include "forge/forge.h"

namespace forge {

const std::vector<HtmlPage>& HtmlPages() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<HtmlPage> pages = {
        {"welcome.htm",
         "<HTML><HEAD><TITLE>Moravel help</TITLE></HEAD>"
         "<BODY TEXT=\"#e8e8d8\" LINK=\"#80c0ff\" VLINK=\"#ff80ff\" LEFTMARGIN=4 TOPMARGIN=2>"
         "<BASEFONT COLOR=\"#c00000\"><H1>Welcome</H1></BASEFONT>"
         "<BR>Moravel is a world to explore with friends. Read the "
         "<A HREF=\"http://www.example.com/guide\">guide</A> or ask a <B>helper</B>."
         "<CENTER>Centred text</CENTER><DIV ALIGN=RIGHT>Right text</DIV>"
         "<BQ>A line quoted from an earlier message.</BQ>"
         "<A HREF=\"#end\">Jump to the end</A><BR><I>Italic</I>, <U>underlined</U> and "
         "<SMALL>small</SMALL> words.<BR><A NAME=\"end\">The end.</A></BODY></HTML>",
         0x0000},
        {"subject.txt", "Type the subject here", 0x0135},
        {"row.txt", "A subject line far too long to fit into the row of its list", 0x01B7},
        {"city.htm",
         "<BODY TEXT=#e0e0c0><CENTER><B>Haven</B></CENTER>A quiet harbour town where new arrivals find their feet. "
         "Its market is small but friendly.",
         0x2002},
    };
    return pages;
}

std::string HtmlPageText(const std::string& name) {
    // The match is exact and case-sensitive.
    for (const auto& p : HtmlPages())
        if (name == p.name) return p.text;
    return {};
}

bool WriteHtmlPages(const std::string& installDir, std::string* error) {
    const std::string dir = Join(installDir, "html");
    std::error_code ec;
    // The error code overload does not throw, and a folder that already exists is no error. A
    // folder that could not be made shows up in the first WriteFile below.
    std::filesystem::create_directories(dir, ec);
    for (const auto& p : HtmlPages()) {
        const std::string text = p.text;
        if (!WriteFile(Join(dir, p.name), text.data(), text.size(), error)) return false;
    }
    return true;
}

}  // namespace forge
