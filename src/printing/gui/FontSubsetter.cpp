#define POINTERHOLDER_TRANSITION 4
#include "printing/gui/FontSubsetter.h"

#include <hb-subset.h>
#include <hb.h>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using GlyphSet = std::set<unsigned>;
struct Usage;
void MarkUntraceableFonts(QPDFObjectHandle resources, Usage& usage);

// One composite TrueType font as the pages use it: how a shown code becomes a glyph id, and the
// font program those glyphs live in.
struct TracedFont {
    bool usable = false;                 // Identity-H/V encoding and a TrueType program we can replace
    QPDFObjectHandle fontFile;           // the FontFile2 stream
    std::vector<unsigned> cidToGid;      // empty: the identity map
};

// Everything the walk learns: per font program (by object id) the glyphs drawn with it, and the
// programs some font used in a way we cannot follow (they are left whole).
struct Usage {
    std::map<QPDFObjGen, GlyphSet> glyphs;
    std::map<QPDFObjGen, QPDFObjectHandle> programs;
    std::set<QPDFObjGen> untraceable;
};

// Reads a font dictionary once: only Type0 fonts with a two-byte identity encoding over a
// CIDFontType2 descendant with an embedded FontFile2 can be subset by glyph id.
TracedFont TraceFont(QPDFObjectHandle font)
{
    TracedFont traced;
    if (!font.isDictionary() || !font.getKey("/Subtype").isNameAndEquals("/Type0"))
        return traced;
    QPDFObjectHandle encoding = font.getKey("/Encoding");
    if (!encoding.isNameAndEquals("/Identity-H") && !encoding.isNameAndEquals("/Identity-V"))
        return traced;
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    if (!descendants.isArray() || descendants.getArrayNItems() != 1)
        return traced;
    QPDFObjectHandle cidFont = descendants.getArrayItem(0);
    if (!cidFont.isDictionary() || !cidFont.getKey("/Subtype").isNameAndEquals("/CIDFontType2"))
        return traced;
    QPDFObjectHandle descriptor = cidFont.getKey("/FontDescriptor");
    if (!descriptor.isDictionary())
        return traced;
    QPDFObjectHandle fontFile = descriptor.getKey("/FontFile2");
    if (!fontFile.isStream() || !fontFile.isIndirect())
        return traced;

    // A CIDToGIDMap stream maps each CID to a glyph id through two big-endian bytes per CID.
    QPDFObjectHandle map = cidFont.getKey("/CIDToGIDMap");
    if (map.isStream()) {
        std::shared_ptr<Buffer> data = map.getStreamData(qpdf_dl_generalized);
        const unsigned char* bytes = data->getBuffer();
        for (size_t i = 0; i + 1 < data->getSize(); i += 2)
            traced.cidToGid.push_back(static_cast<unsigned>(bytes[i] << 8 | bytes[i + 1]));
    } else if (!map.isNull() && !map.isNameAndEquals("/Identity")) {
        return traced;
    }
    traced.fontFile = fontFile;
    traced.usable = true;
    return traced;
}

// A content-stream operand as the walk needs it: strings decoded, names, array brackets.
struct Operand {
    enum Kind { Other, Name, String, ArrayOpen, ArrayClose } kind = Other;
    std::string value;
};

// Byte classes of the PDF syntax: 1 white space, 2 delimiter.
struct ByteClasses {
    unsigned char of[256] = {};
    ByteClasses()
    {
        for (unsigned char c : {0, 9, 10, 12, 13, 32}) of[c] = 1;
        for (unsigned char c : std::string("()<>[]{}/%")) of[c] = 2;
    }
};
const ByteClasses kClasses;

bool IsWhite(unsigned char c) { return kClasses.of[c] == 1; }
bool IsRegular(unsigned char c) { return kClasses.of[c] == 0; }

int HexValue(unsigned char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A small scanner of PDF content streams: far cheaper than building an object per operand, which
// matters on documents of hundreds of pages. It knows literal and hex strings, names, arrays,
// dictionaries, comments and inline images; everything else is a number or an operator.
class ContentScanner {
public:
    explicit ContentScanner(const std::string& data) : s_(data) {}

    // Reads the next token: an operand (returns true, op empty) or an operator (op set). false at
    // the end of the stream.
    bool Next(Operand& operand, std::string_view& op)
    {
        op = {};
        operand.kind = Operand::Other;
        operand.value.clear();
        SkipWhite();
        if (i_ >= s_.size())
            return false;
        const unsigned char c = s_[i_];
        if (c == '(') return LiteralString(operand);
        if (c == '<' && Peek(1) == '<') { i_ += 2; return true; }
        if (c == '>' && Peek(1) == '>') { i_ += 2; return true; }
        if (c == '<') return HexString(operand);
        if (c == '[') { ++i_; operand.kind = Operand::ArrayOpen; return true; }
        if (c == ']') { ++i_; operand.kind = Operand::ArrayClose; return true; }
        if (c == '/') {
            ++i_;
            operand.kind = Operand::Name;
            operand.value = "/";
            operand.value += Word();
            return true;
        }
        if (c == '{' || c == '}' || c == ')' || c == '>') { ++i_; return true; }
        const std::string_view word = Word();
        if (word.empty()) { ++i_; return true; }
        const unsigned char first = word[0];
        if ((first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.')
            return true;
        if (word == "true" || word == "false" || word == "null")
            return true;
        op = word;
        if (op == "ID")
            SkipInlineImage();
        return true;
    }

private:
    unsigned char Peek(size_t ahead) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : 0; }

    void SkipWhite()
    {
        while (i_ < s_.size()) {
            if (IsWhite(s_[i_])) { ++i_; continue; }
            if (s_[i_] == '%') {
                while (i_ < s_.size() && s_[i_] != '\n' && s_[i_] != '\r') ++i_;
                continue;
            }
            break;
        }
    }

    std::string_view Word()
    {
        const size_t start = i_;
        while (i_ < s_.size() && IsRegular(s_[i_])) ++i_;
        return std::string_view(s_).substr(start, i_ - start);
    }

    bool LiteralString(Operand& operand)
    {
        operand.kind = Operand::String;
        ++i_;
        int depth = 1;
        while (i_ < s_.size()) {
            const unsigned char c = s_[i_++];
            if (c == '(') { ++depth; operand.value += '('; continue; }
            if (c == ')') { if (--depth == 0) break; operand.value += ')'; continue; }
            if (c != '\\') { operand.value += static_cast<char>(c); continue; }
            if (i_ >= s_.size()) break;
            const unsigned char e = s_[i_++];
            switch (e) {
            case 'n': operand.value += '\n'; break;
            case 'r': operand.value += '\r'; break;
            case 't': operand.value += '\t'; break;
            case 'b': operand.value += '\b'; break;
            case 'f': operand.value += '\f'; break;
            case '\r': if (Peek(0) == '\n') ++i_; break;  // line continuation
            case '\n': break;
            default:
                if (e >= '0' && e <= '7') {
                    int v = e - '0';
                    for (int k = 0; k < 2 && Peek(0) >= '0' && Peek(0) <= '7'; ++k) v = v * 8 + (s_[i_++] - '0');
                    operand.value += static_cast<char>(v & 0xff);
                } else {
                    operand.value += static_cast<char>(e);
                }
            }
        }
        return true;
    }

    bool HexString(Operand& operand)
    {
        operand.kind = Operand::String;
        ++i_;
        int high = -1;
        while (i_ < s_.size() && s_[i_] != '>') {
            const int v = HexValue(s_[i_++]);
            if (v < 0) continue;
            if (high < 0) { high = v; continue; }
            operand.value += static_cast<char>(high << 4 | v);
            high = -1;
        }
        if (high >= 0) operand.value += static_cast<char>(high << 4);
        if (i_ < s_.size()) ++i_;
        return true;
    }

    // Inline image data runs from after "ID" and one white-space byte up to "EI" standing alone.
    void SkipInlineImage()
    {
        if (i_ < s_.size()) ++i_;
        while (i_ + 1 < s_.size()) {
            if (s_[i_] == 'E' && s_[i_ + 1] == 'I' && (i_ == 0 || IsWhite(s_[i_ - 1])) &&
                (i_ + 2 >= s_.size() || IsWhite(s_[i_ + 2]))) {
                i_ += 2;
                return;
            }
            ++i_;
        }
        i_ = s_.size();
    }

    const std::string& s_;
    size_t i_ = 0;
};

// Walks one content stream (a page's, a form's or an appearance's), following the current font
// through Tf and adding the glyphs of every shown string; forms drawn with Do are walked in turn.
class ContentWalker {
public:
    ContentWalker(QPDFObjectHandle resources, Usage& usage, std::set<QPDFObjGen>& visitedForms, int depth)
        : resources_(resources), usage_(usage), visitedForms_(visitedForms), depth_(depth) {}

    void Walk(const std::string& content)
    {
        ContentScanner scanner(content);
        Operand operand;
        std::string_view op;
        // Only names and strings matter to the operators below; numbers are dropped at once.
        std::vector<Operand> operands;
        while (scanner.Next(operand, op)) {
            if (op.empty()) {
                if (operand.kind == Operand::Name || operand.kind == Operand::String)
                    operands.push_back(operand);
                continue;
            }
            if (op == "Tf" && !operands.empty())
                SelectFont(operands.back());
            else if (op == "Tj" || op == "'" || op == "\"" || op == "TJ")
                for (const Operand& o : operands)
                    Show(o);  // a TJ array's strings, or the single string of the others
            else if (op == "Do" && !operands.empty())
                DrawXObject(operands.back());
            operands.clear();
        }
    }

    static void WalkStream(QPDFObjectHandle stream, QPDFObjectHandle resources, Usage& usage,
                           std::set<QPDFObjGen>& visitedForms, int depth)
    {
        std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
        const std::string content(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        ContentWalker(resources, usage, visitedForms, depth).Walk(content);
    }

private:
    void SelectFont(const Operand& name)
    {
        current_ = nullptr;
        if (name.kind != Operand::Name)
            return;
        QPDFObjectHandle fonts = resources_.isDictionary() ? resources_.getKey("/Font") : QPDFObjectHandle();
        QPDFObjectHandle font = fonts.isDictionary() ? fonts.getKey(name.value) : QPDFObjectHandle();
        if (font.isNull())
            return;
        const QPDFObjGen id = font.getObjGen();
        auto known = fonts_.find(id);
        if (known == fonts_.end())
            known = fonts_.emplace(id, TraceFont(font)).first;
        current_ = &known->second;
        if (current_->usable) {
            const QPDFObjGen program = current_->fontFile.getObjGen();
            usage_.programs.emplace(program, current_->fontFile);
            usage_.glyphs[program].insert(0);  // .notdef stays, viewers draw it for a missing glyph
        }
    }

    void Show(const Operand& text)
    {
        if (text.kind != Operand::String || current_ == nullptr || !current_->usable)
            return;
        const std::string& bytes = text.value;
        GlyphSet& glyphs = usage_.glyphs[current_->fontFile.getObjGen()];
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const unsigned cid = static_cast<unsigned char>(bytes[i]) << 8 | static_cast<unsigned char>(bytes[i + 1]);
            if (current_->cidToGid.empty())
                glyphs.insert(cid);
            else if (cid < current_->cidToGid.size())
                glyphs.insert(current_->cidToGid[cid]);
        }
    }

    void DrawXObject(const Operand& name)
    {
        if (name.kind != Operand::Name || depth_ > 16)
            return;
        QPDFObjectHandle xobjects = resources_.isDictionary() ? resources_.getKey("/XObject") : QPDFObjectHandle();
        QPDFObjectHandle form = xobjects.isDictionary() ? xobjects.getKey(name.value) : QPDFObjectHandle();
        if (!form.isStream() || !form.getDict().getKey("/Subtype").isNameAndEquals("/Form"))
            return;
        if (!visitedForms_.insert(form.getObjGen()).second)
            return;
        QPDFObjectHandle formResources = form.getDict().getKey("/Resources");
        MarkUntraceableFonts(formResources, usage_);
        WalkStream(form, formResources.isDictionary() ? formResources : resources_, usage_, visitedForms_, depth_ + 1);
    }

    QPDFObjectHandle resources_;
    Usage& usage_;
    std::set<QPDFObjGen>& visitedForms_;
    int depth_;
    std::map<QPDFObjGen, TracedFont> fonts_;
    TracedFont* current_ = nullptr;
};

// Marks as untraceable every embedded TrueType program of a font dictionary that some resource
// names but that could not be followed (simple TrueType fonts map codes through the font's cmap).
void MarkUntraceableFonts(QPDFObjectHandle resources, Usage& usage)
{
    if (!resources.isDictionary() || !resources.getKey("/Font").isDictionary())
        return;
    for (auto& [name, font] : resources.getKey("/Font").ditems()) {
        if (TraceFont(font).usable)
            continue;
        QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
        QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
        if (descendants.isArray() && descendants.getArrayNItems() > 0)
            descriptor = descendants.getArrayItem(0).getKey("/FontDescriptor");
        if (descriptor.isDictionary() && descriptor.getKey("/FontFile2").isStream())
            usage.untraceable.insert(descriptor.getKey("/FontFile2").getObjGen());
    }
}

// Collects the glyphs drawn on every page: its content, the forms it draws and the normal
// appearances of its annotations.
void CollectUsage(QPDF& pdf, Usage& usage)
{
    std::set<QPDFObjGen> visitedForms;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QPDFObjectHandle resources = page.getAttribute("/Resources", false);
        MarkUntraceableFonts(resources, usage);
        std::string content;
        for (QPDFObjectHandle stream : page.getPageContents()) {
            std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
            content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
            content += '\n';
        }
        ContentWalker(resources, usage, visitedForms, 0).Walk(content);

        QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
        if (!annots.isArray())
            continue;
        for (QPDFObjectHandle annot : annots.aitems()) {
            QPDFObjectHandle normal = annot.isDictionary() ? annot.getKey("/AP") : QPDFObjectHandle();
            normal = normal.isDictionary() ? normal.getKey("/N") : QPDFObjectHandle();
            if (!normal.isStream() || !visitedForms.insert(normal.getObjGen()).second)
                continue;
            QPDFObjectHandle apResources = normal.getDict().getKey("/Resources");
            MarkUntraceableFonts(apResources, usage);
            ContentWalker::WalkStream(normal, apResources, usage, visitedForms, 1);
        }
    }
}

// Subsets one TrueType program to the given glyphs, keeping every glyph at its id. Layout tables
// are dropped: a PDF positions each glyph itself and never shapes text again.
bool SubsetProgram(const std::string& program, const GlyphSet& glyphs, std::string& subset)
{
    hb_blob_t* blob = hb_blob_create(program.data(), static_cast<unsigned>(program.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (input == nullptr) {
        hb_face_destroy(face);
        return false;
    }
    hb_set_t* keep = hb_subset_input_glyph_set(input);
    for (unsigned gid : glyphs)
        hb_set_add(keep, gid);
    hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "morx", "kerx", "feat"})
        hb_set_add(drop, hb_tag_from_string(tag, 4));
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);

    hb_face_t* result = hb_subset_or_fail(face, input);
    hb_subset_input_destroy(input);
    hb_face_destroy(face);
    if (result == nullptr)
        return false;
    hb_blob_t* out = hb_face_reference_blob(result);
    unsigned length = 0;
    const char* data = hb_blob_get_data(out, &length);
    subset.assign(data ? data : "", length);
    hb_blob_destroy(out);
    hb_face_destroy(result);
    return !subset.empty();
}

std::string Deflate(const std::string& data)
{
    Pl_Buffer buffer("deflated");
    Pl_Flate flate("deflate", &buffer, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    flate.finish();
    std::unique_ptr<Buffer> out(buffer.getBuffer());
    return std::string(reinterpret_cast<const char*>(out->getBuffer()), out->getSize());
}

}  // namespace

bool SubsetEmbeddedFonts(QPDF& pdf, std::string& error, FontSubsetStats* stats)
{
    FontSubsetStats local;
    FontSubsetStats& s = stats ? *stats : local;
    Usage usage;
    try {
        CollectUsage(pdf, usage);
    } catch (const std::exception& e) {
        error = std::string("cannot read the page contents: ") + e.what();
        return false;
    }

    bool ok = true;
    for (auto& [id, stream] : usage.programs) {
        if (usage.untraceable.count(id)) {
            ++s.fontsSkipped;
            continue;
        }
        try {
            std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
            const std::string program(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
            std::string subset;
            if (!SubsetProgram(program, usage.glyphs[id], subset) || subset.size() >= program.size()) {
                ++s.fontsSkipped;
                continue;
            }
            // Flate-compressed like the engine's own streams; Length1 is the uncompressed size.
            stream.replaceStreamData(Deflate(subset), QPDFObjectHandle::newName("/FlateDecode"),
                                     QPDFObjectHandle::newNull());
            stream.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(subset.size())));
            ++s.fontsSubset;
            s.bytesBefore += program.size();
            s.bytesAfter += subset.size();
        } catch (const std::exception& e) {
            error = std::string("cannot subset a font: ") + e.what();
            ok = false;
        }
    }
    return ok;
}

bool SubsetEmbeddedFontsInFile(const std::string& inPdf, const std::string& outPdf, std::string& error,
                               FontSubsetStats* stats)
{
    const std::string tmpOut = outPdf + ".subset.tmp";
    try {
        QPDF pdf;
        pdf.processFile(inPdf.c_str());
        if (!SubsetEmbeddedFonts(pdf, error, stats))
            return false;
        QPDFWriter writer(pdf, tmpOut.c_str());
        // Every other stream is copied as it is: only the font programs change.
        writer.setStreamDataMode(qpdf_s_preserve);
        writer.write();
    } catch (const std::exception& e) {
        std::remove(tmpOut.c_str());
        error = e.what();
        return false;
    }
    if (std::rename(tmpOut.c_str(), outPdf.c_str()) != 0) {
        std::remove(tmpOut.c_str());
        error = "cannot replace " + outPdf;
        return false;
    }
    return true;
}
