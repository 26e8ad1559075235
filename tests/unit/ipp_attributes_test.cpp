// Reading a printer's Get-Printer-Attributes answer and building the Create-Job request, from small
// hand-made IPP messages: no server involved.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "spooler/CupsConnection.h"
#include "spooler/IppJobRequest.h"
#include "spooler/IppPrinterAttributes.h"

namespace {

// A printer answer built attribute by attribute.
class Answer {
public:
    // Each Answer starts as an empty message, and the setters below append to it in call order.
    // They return an lvalue reference so that calls chain, which is why the case tables wrap a
    // chain in std::move: that turns the temporary back into something a table row can be
    // move-constructed from.
    Answer() : ipp_(ippNew()) {}

    // Adds one attribute holding all the values in order. With the plain keyword tag CUPS copies
    // the strings into the message, so the by-value vector may go away on return.
    Answer& Keywords(const char* name, std::vector<const char*> values)
    {
        ippAddStrings(ipp_.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, name, int(values.size()), nullptr,
                      values.data());
        return *this;
    }
    Answer& Keyword(const char* name, const char* value) { return Keywords(name, {value}); }
    // The value is tagged as an integer whatever the name is. EmptyOrBrokenAnswers relies on that
    // to give attributes such as media-supported a value of the wrong type.
    Answer& Integer(const char* name, int value)
    {
        ippAddInteger(ipp_.get(), IPP_TAG_PRINTER, IPP_TAG_INTEGER, name, value);
        return *this;
    }
    Answer& Range(const char* name, int lower, int upper)
    {
        ippAddRange(ipp_.get(), IPP_TAG_PRINTER, name, lower, upper);
        return *this;
    }
    // media-col values: each a size in hundredths of mm (0 x 0: a custom range) and a source.
    struct Col {
        int x, y;
        // Null leaves the media-source member out of the collection altogether.
        const char* source;
    };
    // Builds one attribute whose values are nested collections: each value is a col holding a
    // media-size collection and perhaps a media-source keyword.
    Answer& MediaCols(const char* name, std::vector<Col> cols)
    {
        // Stays null until the first value has created the attribute, so an empty list adds no
        // attribute at all.
        ipp_attribute_t* attr = nullptr;
        for (const Col& c : cols) {
            ipp_t* col = ippNew();
            ipp_t* size = ippNew();
            // Only x decides between a fixed size and a range. The range written for 0 x 0 spans
            // 76.2 to 215.9 mm by 127 to 355.6 mm, so such an entry names no single paper.
            if (c.x > 0) {
                ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", c.x);
                ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension", c.y);
            } else {
                ippAddRange(size, IPP_TAG_ZERO, "x-dimension", 7620, 21590);
                ippAddRange(size, IPP_TAG_ZERO, "y-dimension", 12700, 35560);
            }
            ippAddCollection(col, IPP_TAG_ZERO, "media-size", size);
            // Adding a collection takes a reference to it, so this drops only the local one, and
            // size lives on inside col.
            ippDelete(size);
            if (c.source)
                ippAddString(col, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "media-source", nullptr, c.source);
            // The first value creates the attribute. Each later one is written at index
            // ippGetCount, one past the end, which appends: three entries land at 0, 1 and 2. CUPS
            // may reallocate the attribute as it grows, hence the pointer to attr, which must not
            // be cached elsewhere.
            if (!attr)
                attr = ippAddCollection(ipp_.get(), IPP_TAG_PRINTER, name, col);
            else
                ippSetCollection(ipp_.get(), &attr, ippGetCount(attr), col);
            // Again only the local reference goes; the attribute in the answer holds its own.
            ippDelete(col);
        }
        return *this;
    }

    // The message itself is left as built, and both results come back through the reference
    // arguments, so a test can pass in objects that already hold values.
    void Parse(PrinterCapabilities& caps, DeviceSettings& defaults) const
    {
        ParsePrinterAttributes(ipp_.get(), caps, defaults);
    }

private:
    // Owns the message, so the raw pointers handed to the CUPS calls are valid only as long as
    // this Answer lives.
    IppPtr ipp_;
};

// Folds each paper into one string such as "A4/iso_a4_210x297mm#1". Comparing the vectors then
// checks name, keyword, number, order and length of the list at once, and a failure prints in
// readable form.
std::vector<std::string> PaperNames(const PrinterCapabilities& caps)
{
    std::vector<std::string> names;
    for (const PaperInfo& p : caps.papers)
        names.push_back(p.name.ToStdString() + "/" + p.keyword.ToStdString() + "#" + std::to_string(p.number));
    return names;
}

// The same folding for trays, giving for example "Tray 2/tray-2#2".
std::vector<std::string> TrayNames(const PrinterCapabilities& caps)
{
    std::vector<std::string> names;
    for (const TrayInfo& t : caps.trays)
        names.push_back(t.name.ToStdString() + "/" + t.keyword.ToStdString() + "#" + std::to_string(t.number));
    return names;
}

// Numbers start at 1 and count only the papers that are kept. In the first case A5 is seventh in
// the answer but gets number 3, because the two custom entries, the unknown name and the repeated
// A4 use up no number.
TEST(IppPrinterAttributes, Papers)
{
    struct Case {
        const char* what;
        Answer answer;
        std::vector<std::string> papers;
    };
    // Where two keywords mean the same paper, the first one seen is kept. In the
    // media-col-database case sizes are matched to names: 21590 x 27940 hundredths of a millimetre
    // is 215.9 x 279.4 mm, which is Letter, and the second A4 differs only by its tray and adds
    // nothing.
    Case cases[] = {
        {"media-supported in order; ranges and unknown names left out; the same paper once",
         std::move(Answer().Keywords("media-supported",
                                     {"iso_a4_210x297mm", "na_letter_8.5x11in", "custom_min_76.2x127mm",
                                      "custom_max_215.9x355.6mm", "no-such-paper", "iso_a4_210x297mm",
                                      "iso_a5_148x210mm"})),
         {"A4/iso_a4_210x297mm#1", "Letter/na_letter_8.5x11in#2", "A5/iso_a5_148x210mm#3"}},
        {"two keywords for one name and size give one paper",
         std::move(Answer().Keywords("media-supported", {"iso_a4_210x297mm", "A4", "iso_a4_210x297mm"})),
         {"A4/iso_a4_210x297mm#1"}},
        {"the same name with another size is another paper",
         std::move(Answer().Keywords("media-supported", {"A4", "om_a4_210x300mm"})),
         {"A4/A4#1", "A4/om_a4_210x300mm#2"}},
        {"without media-supported, the sizes of media-col-database; custom ranges left out",
         std::move(Answer().MediaCols("media-col-database", {{21000, 29700, nullptr},
                                                             {0, 0, nullptr},
                                                             {21590, 27940, "tray-1"},
                                                             {21000, 29700, "tray-2"}})),
         {"A4/iso_a4_210x297mm#1", "Letter/na_letter_8.5x11in#2"}},
        {"media-supported wins over media-col-database",
         std::move(Answer()
                       .Keywords("media-supported", {"na_legal_8.5x14in"})
                       .MediaCols("media-col-database", {{21000, 29700, nullptr}})),
         {"Legal/na_legal_8.5x14in#1"}},
    };
    for (Case& c : cases) {
        PrinterCapabilities caps;
        DeviceSettings defaults;
        c.answer.Parse(caps, defaults);
        EXPECT_EQ(PaperNames(caps), c.papers) << c.what;
        // No case here sends a default paper, so a list with at least one paper must be enough to
        // mark the field.
        EXPECT_TRUE(defaults.fields & DM_PAPERSIZE) << c.what;
    }

    // The folded strings leave out the dimensions, so they are checked apart: 8.5 in x 25.4 is
    // 215.9 mm and 11 in x 25.4 is 279.4 mm.
    PrinterCapabilities caps;
    DeviceSettings defaults;
    Answer().Keywords("media-supported", {"na_letter_8.5x11in"}).Parse(caps, defaults);
    // An assertion rather than an expectation, since papers[0] below must not be read from an
    // empty list.
    ASSERT_EQ(caps.papers.size(), 1u);
    EXPECT_DOUBLE_EQ(caps.papers[0].widthMm, 215.9);
    EXPECT_DOUBLE_EQ(caps.papers[0].heightMm, 279.4);
}

// Five values give four trays: the second tray-2 is dropped and takes no number, so the long
// keyword after it becomes number 4.
TEST(IppPrinterAttributes, Trays)
{
    PrinterCapabilities caps;
    DeviceSettings defaults;
    Answer()
        .Keywords("media-source-supported",
                  {"auto", "tray-2", "by-pass-tray", "tray-2", "large-capacity-envelope-feeder-unit"})
        .Parse(caps, defaults);
    // Stops the test before the indexed reads below if a tray is lacking.
    ASSERT_EQ(caps.trays.size(), 4u);
    EXPECT_EQ(TrayNames(caps)[0], "Auto/auto#1");
    EXPECT_EQ(TrayNames(caps)[1], "Tray 2/tray-2#2");
    EXPECT_EQ(TrayNames(caps)[2], "By Pass Tray/by-pass-tray#3");
    // The keyword is kept at its full 35 characters while the display name is held to 24. The
    // keyword has to stay whole because it is what a job request sends back as media-source.
    EXPECT_EQ(caps.trays[3].keyword, "large-capacity-envelope-feeder-unit");
    EXPECT_EQ(caps.trays[3].number, 4);
    EXPECT_LE(caps.trays[3].name.length(), 24u);
    EXPECT_FALSE(caps.trays[3].name.empty());
    // As with papers, having trays marks the field even though the answer names no default source.
    EXPECT_TRUE(defaults.fields & DM_DEFAULTSOURCE);
}

TEST(IppPrinterAttributes, TwoSidedCollationAndCopies)
{
    struct Case {
        const char* what;
        Answer answer;
        // What the printer can do, followed on the next line by the defaults taken from the same
        // answer.
        int duplexCapable, collateCapable, maxCopies;
        int duplex, collate, copies;
        // The exact set of DM_ bits expected, not just bits that must be present.
        unsigned fields;
    };
    // A default counts only if the supported list backs it. The bits follow the capabilities:
    // DM_DUPLEX goes with duplexCapable, DM_COLLATE with collateCapable, and DM_COPIES with a
    // maximum above 1. So copies-supported 5 without a default still sets DM_COPIES and leaves
    // copies at 1. Long edge maps to DMDUP_VERTICAL and short edge to DMDUP_HORIZONTAL.
    Case cases[] = {
        {"one-sided only; its default two-sided mode is not taken",
         std::move(Answer().Keywords("sides-supported", {"one-sided"}).Keyword("sides-default", "two-sided-long-edge")),
         0, 0, 1, DMDUP_SIMPLEX, 0, 1, 0},
        {"long edge offered and the default",
         std::move(Answer()
                       .Keywords("sides-supported", {"one-sided", "two-sided-long-edge"})
                       .Keyword("sides-default", "two-sided-long-edge")),
         1, 0, 1, DMDUP_VERTICAL, 0, 1, DM_DUPLEX},
        {"short edge alone counts as two-sided",
         std::move(Answer()
                       .Keywords("sides-supported", {"one-sided", "two-sided-short-edge"})
                       .Keyword("sides-default", "two-sided-short-edge")),
         1, 0, 1, DMDUP_HORIZONTAL, 0, 1, DM_DUPLEX},
        {"collated copies offered and the default, copies up to 99",
         std::move(Answer()
                       .Keywords("multiple-document-handling-supported",
                                 {"separate-documents-uncollated-copies", "separate-documents-collated-copies"})
                       .Keyword("multiple-document-handling-default", "separate-documents-collated-copies")
                       .Range("copies-supported", 1, 99)
                       .Integer("copies-default", 2)),
         0, 1, 99, DMDUP_SIMPLEX, 1, 2, DM_COLLATE | DM_COPIES},
        {"uncollated only: no collation, whatever the default says",
         std::move(Answer()
                       .Keywords("multiple-document-handling-supported", {"separate-documents-uncollated-copies"})
                       .Keyword("multiple-document-handling-default", "separate-documents-collated-copies")),
         0, 0, 1, DMDUP_SIMPLEX, 0, 1, 0},
        {"copies as a single integer", std::move(Answer().Integer("copies-supported", 5)), 0, 0, 5,
         DMDUP_SIMPLEX, 0, 1, DM_COPIES},
    };
    for (Case& c : cases) {
        PrinterCapabilities caps;
        DeviceSettings defaults;
        c.answer.Parse(caps, defaults);
        EXPECT_EQ(caps.duplexCapable, c.duplexCapable) << c.what;
        EXPECT_EQ(caps.collateCapable, c.collateCapable) << c.what;
        // An answer without copies-supported must give 1, not 0.
        EXPECT_EQ(caps.maxCopies, c.maxCopies) << c.what;
        EXPECT_EQ(defaults.duplex, c.duplex) << c.what;
        EXPECT_EQ(defaults.collate, c.collate) << c.what;
        EXPECT_EQ(defaults.copies, c.copies) << c.what;
        // Compared as a whole: these answers list no papers or trays, so a stray DM_PAPERSIZE or
        // DM_DEFAULTSOURCE bit would fail here.
        EXPECT_EQ(defaults.fields, c.fields) << c.what;
    }
}

TEST(IppPrinterAttributes, StateAndAcceptingJobs)
{
    PrinterCapabilities caps;
    DeviceSettings defaults;
    // An answer that says nothing leaves the state unknown but counts as accepting jobs, so a
    // silent printer is not treated as one that refuses them.
    Answer().Parse(caps, defaults);
    EXPECT_EQ(caps.state, PrinterState::Unknown);
    EXPECT_TRUE(caps.acceptingJobs);

    // Built by hand because Answer has no setter for enum or boolean values.
    IppPtr answer(ippNew());
    ippAddInteger(answer.get(), IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_STOPPED);
    ippAddBoolean(answer.get(), IPP_TAG_PRINTER, "printer-is-accepting-jobs", 0);
    // Parses into the same caps as before, so the values of the first answer have to be
    // overwritten.
    ParsePrinterAttributes(answer.get(), caps, defaults);
    EXPECT_EQ(caps.state, PrinterState::Stopped);
    EXPECT_FALSE(caps.acceptingJobs);
}

TEST(IppPrinterAttributes, DefaultPaperAndTray)
{
    // Positions in these lists give the expected numbers: Letter 1, A4 2, A5 3, and auto 1, tray-1
    // 2, tray-2 3.
    const std::vector<const char*> papers = {"na_letter_8.5x11in", "iso_a4_210x297mm", "iso_a5_148x210mm"};
    const std::vector<const char*> trays = {"auto", "tray-1", "tray-2"};
    struct Case {
        const char* what;
        Answer answer;
        // Numbers as in caps.papers and caps.trays, counted from 1; 0 stands for no default.
        int paper, tray;
    };
    // Paper and tray are settled separately. In the second case media-default gives A5, number 3,
    // while the tray still comes from media-col-default, where tray-2 is also number 3. In the
    // last case neither Legal, nor a 100 x 100 mm size, nor the source "manual" is in the lists,
    // so both stay 0.
    Case cases[] = {
        {"media-default names the paper",
         std::move(Answer().Keywords("media-supported", papers).Keywords("media-source-supported", trays).Keyword("media-default", "iso_a4_210x297mm")),
         2, 0},
        {"media-default wins over the size in media-col-default; the tray from media-col-default",
         std::move(Answer()
                       .Keywords("media-supported", papers)
                       .Keywords("media-source-supported", trays)
                       .Keyword("media-default", "iso_a5_148x210mm")
                       .MediaCols("media-col-default", {{21000, 29700, "tray-2"}})),
         3, 3},
        {"without media-default, the size of media-col-default",
         std::move(Answer()
                       .Keywords("media-supported", papers)
                       .Keywords("media-source-supported", trays)
                       .MediaCols("media-col-default", {{21000, 29700, "tray-1"}})),
         2, 2},
        {"a default the printer does not list is no default",
         std::move(Answer()
                       .Keywords("media-supported", papers)
                       .Keywords("media-source-supported", trays)
                       .Keyword("media-default", "na_legal_8.5x14in")
                       .MediaCols("media-col-default", {{10000, 10000, "manual"}})),
         0, 0},
    };
    for (Case& c : cases) {
        PrinterCapabilities caps;
        DeviceSettings defaults;
        c.answer.Parse(caps, defaults);
        EXPECT_EQ(defaults.paperSize, c.paper) << c.what;
        EXPECT_EQ(defaults.defaultSource, c.tray) << c.what;
    }
}

TEST(IppPrinterAttributes, EmptyOrBrokenAnswers)
{
    struct Case {
        const char* what;
        Answer answer;
    };
    // The 0 x 0 entry makes MediaCols write ranges instead of fixed dimensions, so the database
    // holds a value but no usable size.
    Case cases[] = {
        {"empty answer", Answer()},
        {"values of the wrong type",
         std::move(Answer()
                       .Integer("media-supported", 4)
                       .Integer("media-source-supported", 2)
                       .Integer("sides-supported", 1)
                       .Integer("multiple-document-handling-supported", 1)
                       .Integer("media-default", 4))},
        {"empty values and a size without dimensions",
         std::move(Answer()
                       .Keywords("media-supported", {""})
                       .Keywords("sides-supported", {""})
                       .MediaCols("media-col-database", {{0, 0, nullptr}}))},
    };
    for (Case& c : cases) {
        PrinterCapabilities caps;
        caps.papers.push_back(PaperInfo());  // nothing of an earlier answer survives
        DeviceSettings defaults;
        // Stale defaults put in on purpose: the parser must bring fields back to 0 and copies back
        // to 1 even when the answer has nothing to replace them with.
        defaults.fields = DM_COPIES;
        defaults.copies = 7;
        c.answer.Parse(caps, defaults);
        EXPECT_TRUE(caps.papers.empty()) << c.what;
        EXPECT_TRUE(caps.trays.empty()) << c.what;
        EXPECT_EQ(caps.duplexCapable, 0) << c.what;
        EXPECT_EQ(caps.collateCapable, 0) << c.what;
        EXPECT_EQ(caps.maxCopies, 1) << c.what;
        EXPECT_EQ(defaults.fields, 0u) << c.what;
        EXPECT_EQ(defaults.paperSize, 0) << c.what;
        EXPECT_EQ(defaults.defaultSource, 0) << c.what;
        EXPECT_EQ(defaults.duplex, DMDUP_SIMPLEX) << c.what;
        EXPECT_EQ(defaults.copies, 1) << c.what;
    }
}

// The job attributes of a Create-Job request as "name=value" lines (collections flattened).
std::string JobAttributes(ipp_t* request)
{
    std::string out;
    for (ipp_attribute_t* a = ippFirstAttribute(request); a; a = ippNextAttribute(request)) {
        // Skips the other groups, such as the operation attributes that carry the job name. It
        // also passes over any separator between groups, whose null name could not be made into a
        // std::string.
        if (ippGetGroupTag(a) != IPP_TAG_JOB)
            continue;
        // ippAttributeString cuts off what does not fit. The longest value expected below, a
        // media-col, stays under 100 characters.
        char value[512];
        ippAttributeString(a, value, sizeof value);
        out += std::string(ippGetName(a)) + "=" + value + "\n";
    }
    return out;
}

// The capabilities come from the parser rather than being filled in by hand, so this also checks
// that the numbers it hands out lead back to the right keywords: paper 2 to Letter and tray 2 to
// tray-2.
TEST(IppJobRequest, TicketBecomesJobAttributes)
{
    PrinterCapabilities caps;
    DeviceSettings ignored;
    Answer()
        .Keywords("media-supported", {"iso_a4_210x297mm", "na_letter_8.5x11in"})
        .Keywords("media-source-supported", {"auto", "tray-2"})
        .Keywords("sides-supported", {"one-sided", "two-sided-long-edge"})
        .Keywords("multiple-document-handling-supported", {"separate-documents-collated-copies"})
        .Parse(caps, ignored);
    PrinterCapabilities plain;  // no two-sided printing, no collation

    struct Case {
        const char* what;
        // Decides which of the device values below count; landscape is outside it and is sent
        // without any bit.
        unsigned fields;
        int paper, tray, duplex, copies, collate;
        bool landscape;
        const PrinterCapabilities* caps;
        const char* expected;
    };
    // The expected text also fixes the order in which attributes are added. A tray changes the
    // form of the paper: A4 alone would go as media, but with tray-2 it goes as a media-col with
    // 21000 x 29700. Both lists have two entries, so number 3 is the first one out of range.
    const Case cases[] = {
        {"paper alone goes as media", DM_PAPERSIZE, 2, 0, DMDUP_SIMPLEX, 1, 0, false, &caps,
         "media=na_letter_8.5x11in\n"},
        {"a tray goes inside media-col with the paper's size", DM_PAPERSIZE | DM_DEFAULTSOURCE, 1, 2,
         DMDUP_SIMPLEX, 1, 0, false, &caps,
         "media-col={media-size={x-dimension=21000 y-dimension=29700} media-source=tray-2}\n"},
        {"copies, collation, two-sided and landscape", DM_COPIES | DM_COLLATE | DM_DUPLEX, 0, 0,
         DMDUP_VERTICAL, 3, 1, true, &caps,
         "copies=3\nmultiple-document-handling=separate-documents-collated-copies\n"
         "sides=two-sided-long-edge\norientation-requested=landscape\n"},
        {"two-sided and collation are left out where the printer has neither",
         DM_COPIES | DM_COLLATE | DM_DUPLEX, 0, 0, DMDUP_VERTICAL, 2, 0, false, &plain, "copies=2\n"},
        {"paper and tray numbers beyond the printer's lists are left out",
         DM_PAPERSIZE | DM_DEFAULTSOURCE, 3, 3, DMDUP_SIMPLEX, 1, 0, false, &caps, ""},
        {"fields not marked are not sent", 0, 1, 2, DMDUP_VERTICAL, 4, 1, false, &caps, ""},
    };
    for (const Case& c : cases) {
        JobTicket ticket;
        ticket.printer = "laser";
        ticket.device.fields = c.fields;
        ticket.device.paperSize = c.paper;
        ticket.device.defaultSource = c.tray;
        ticket.device.duplex = c.duplex;
        ticket.device.copies = c.copies;
        ticket.device.collate = c.collate;
        ticket.landscape = c.landscape;
        IppPtr request(NewCreateJobRequest(ticket, *c.caps));
        // Comparing the whole job group means an attribute that should have been left out fails
        // the case as well.
        EXPECT_EQ(JobAttributes(request.get()), c.expected) << c.what;
    }
}

// Each name falls back on the other. The job name prefers the title, the document name prefers
// documentName, and only when both are empty do the two requests use the fixed text.
TEST(IppJobRequest, JobAndDocumentNames)
{
    struct Case {
        const char* title;
        const char* document;
        const char* job;
        const char* documentName;
    } cases[] = {
        {"Invoice 7", "invoice.html", "Invoice 7", "invoice.html"},
        {"", "invoice.html", "invoice.html", "invoice.html"},
        {"Invoice 7", "", "Invoice 7", "Invoice 7"},
        {"", "", "Vellox document", "Vellox document"},
    };
    for (const Case& c : cases) {
        JobTicket ticket;
        ticket.printer = "laser";
        ticket.title = c.title;
        ticket.documentName = c.document;
        IppPtr create(NewCreateJobRequest(ticket, PrinterCapabilities()));
        // 12 is an arbitrary job number that has to come back unchanged as job-id.
        IppPtr send(NewSendDocumentRequest(ticket, 12));
        // The attributes found belong to the two requests, so create and send must outlive the
        // reads below.
        ipp_attribute_t* job = ippFindAttribute(create.get(), "job-name", IPP_TAG_NAME);
        ipp_attribute_t* doc = ippFindAttribute(send.get(), "document-name", IPP_TAG_NAME);
        ipp_attribute_t* id = ippFindAttribute(send.get(), "job-id", IPP_TAG_INTEGER);
        // ippFindAttribute gives null for an attribute that is absent or of another type, so this
        // guards the reads that follow.
        ASSERT_TRUE(job && doc && id);
        EXPECT_STREQ(ippGetString(job, 0, nullptr), c.job);
        EXPECT_STREQ(ippGetString(doc, 0, nullptr), c.documentName);
        EXPECT_EQ(ippGetInteger(id, 0), 12);
    }
}

}  // namespace
