#include "frame/StartPage.h"

#include <cstdlib>
#include <unistd.h>

#include <wx/filename.h>

#include "core/FileNames.h"
#include "core/FileWriting.h"
#include "frame/Version.h"

namespace StartPage {

// The maker's home page, linked at the bottom of the page.
static const char* const kHomePage = "https://vellox.example.org/";

std::vector<wxString> Lines()
{
    const wxString name = VELLOX_DISPLAY_NAME;
    const wxString version = VELLOX_VERSION_TEXT;
    return {
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"",
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
        "<html>",
        "<head>",
        "\t<title id=\"title\">",
        name,
        "</title>",
        "\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso8859-1\" />",
        "\t<style type=\"text/css\"><!--",
        "\t\tbody         { background: #eee; }",
        "\t\tdiv#main     { width: 540px; padding: 40px 40px 20px 40px; margin: 50px auto; "
        "background: #fff; border: 1px solid #bbb; -moz-border-radius: 10px; }",
        "       h3, p        { padding: 0; margin: 0; font-family: Arial, Helvetica, sans-serif; clear: left }",
        "       h5, p        { padding: 0; margin: 0; font-family: Arial, Helvetica, sans-serif; clear: left }",
        "\t\tp            { font-size: 13px; padding: 0; margin: 20px 0; line-height: 16px; }",
        "\t\tp.normal      { padding-top: 20px; margin-bottom: 0; clear: both;  }",
        "\t\tp.regis       { font-size: 15px; text-align: center; margin-bottom: 0; clear: both;  }",
        "\t\tp.note       { text-align: center; background: #eee; padding: 5x; margin-bottom: 0; clear: both;  }",
        "\t\tp.copyright  { float: left; text-align: left; clear: left                      }",
        "\t//--></style>",
        "</head>",
        "<body>",
        "\t<div id=\"main\">",
        "\t\t<h3>",
        name,
        "<br/></h3>",
        "\t\t<h5>Version ",
        version,
        "<br/></h5>",
        "\t\t<p class=\"copyright\">Copyright (C) Vellox developers.",
        "Vellox is made and maintained by the Vellox developers.",
        "All rights reserved.</p>",
        "\t\t<p class=\"normal\">Vellox is a utility program for printing HTML and text files from other applications ",
        "\t\t                  or to print automatically all incoming files in a specific directory.<br/>",
        "                         <br/>To learn more about Vellox click the Help > Contents menu command.</p>",
        "\t\t<p class=\"note\">You are seeing this screen because Vellox was started without any parameter "
        "in the command line!",
        "\t\t<p align=center class=\"normal\"><a href=",
        kHomePage,
        ">Ostrand Home Page</a></p>",
        "\t</div>",
        "</body>",
        "</html>",
    };
}

wxString WriteToTemporaryFile()
{
    wxCharBuffer pattern = JoinPath(wxFileName::GetTempDir(), "webXXXXXX.tmp").fn_str();
    int fd = mkstemps(pattern.data(), 4);
    if (fd < 0)
        return wxString();
    const wxString path = wxString(pattern.data(), wxConvFile);

    wxString text;
    for (const wxString& line : Lines())
        text << line << "\r\n";
    const wxScopedCharBuffer bytes = text.utf8_str();
    (void)WriteAll(fd, bytes.data(), bytes.length());
    close(fd);
    // A file that could not be written completely is still loaded: it shows what it holds.
    return path;
}

}  // namespace StartPage
