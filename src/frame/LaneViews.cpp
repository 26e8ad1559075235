#include "frame/LaneViews.h"

#include "browser/WebControl.h"
#include "config/PrintSetup.h"

// One lane's control and the location it waits to apply: the engine reports a new location as
// soon as a load starts and the previous one again when the load fails, so a location counts
// once the engine committed to showing it, as in the main window.
struct LaneViews::View {
    LaneViews* owner = nullptr;
    int lane = 0;
    wxWebControl* web = nullptr;
    wxString pendingLocation;
    bool hasPendingLocation = false;
    bool ready = false;  // the control's own blank first page is over

    void Apply(const wxString& location)
    {
        hasPendingLocation = false;
        if (owner->lanes_)
            owner->lanes_->OnLocationChange(lane, location);
    }
    void OnLocation(wxWebEvent& event)
    {
        if (!ready)
            return;
        if (web->IsLoading()) {
            pendingLocation = event.GetString();
            hasPendingLocation = true;
            return;
        }
        Apply(event.GetString());
    }
    void OnState(wxWebEvent& event)
    {
        const int bits = event.GetState();
        if (!(bits & wxWEB_STATE_IS_DOCUMENT))
            return;
        if (!ready) {
            // The end of the blank page the control starts on: never taken for a document's.
            if ((bits & wxWEB_STATE_STOP) && !web->IsLoading()) {
                ready = true;
                // After this event, as the run's own first load comes after the blank page's.
                web->CallAfter([this] {
                    if (owner->lanes_)
                        owner->lanes_->OnViewReady(lane);
                });
            }
            return;
        }
        if ((bits & wxWEB_STATE_TRANSFERRING) && hasPendingLocation && !web->LastLoadFailed())
            Apply(pendingLocation);
        if (!(bits & wxWEB_STATE_STOP))
            return;
        if (hasPendingLocation) {
            if (web->LastLoadFailed())
                hasPendingLocation = false;
            else
                Apply(pendingLocation);
        }
        if (owner->lanes_)
            owner->lanes_->OnLoadEnded(lane, web->LastLoadFailed(), web->LastLoadFailureCode());
    }
};

LaneViews::LaneViews(wxWindow* parent, const PrintSetup& setup) : parent_(parent), setup_(setup)
{
}

LaneViews::~LaneViews()
{
    for (const auto& view : views_) {
        view->web->SetLoadStateListener({});
        view->web->Destroy();
    }
}

LaneView LaneViews::Make(int lane)
{
    auto view = std::make_unique<View>();
    view->owner = this;
    view->lane = lane;
    // A window of its own that is never shown: it loads and prints like the main window's.
    auto* web = new wxWebControl(parent_, wxID_ANY, wxPoint(0, 0), wxSize(800, 600));
    web->Hide();
    if (!web->IsOk()) {
        web->Destroy();
        return LaneView();
    }
    view->web = web;
    web->SetRecordsLastError(false);
    web->SetDownloadsRefused(true);
    const PrintSetup* setup = &setup_;
    web->SetResourceErrorsIgnored([setup] { return setup->IgnoreResourceErrors; });
    web->SetIntPreference("network.cookie.cookieBehavior", 2);
    web->SetIntPreference("privacy.popups.policy", 2);

    View* v = view.get();
    web->Bind(wxEVT_WEB_LOCATIONCHANGE, [v](wxWebEvent& e) { v->OnLocation(e); });
    web->Bind(wxEVT_WEB_STATECHANGE, [v](wxWebEvent& e) { v->OnState(e); });
    web->Bind(wxEVT_WEB_TITLECHANGE, [v](wxWebEvent& e) {
        if (v->ready && v->owner->lanes_)
            v->owner->lanes_->OnTitleChange(v->lane, e.GetString());
    });
    web->Bind(wxEVT_WEB_DOMCONTENTLOADED, [v](wxWebEvent&) {
        if (v->ready && v->owner->lanes_)
            v->owner->lanes_->OnDocumentLoaded(v->lane);
    });
    // As the main window answers: an XML document is not shown as a document tree.
    web->Bind(wxEVT_WEB_SHOULDHANDLECONTENT, [](wxWebEvent& e) {
        if (e.GetContentType() == "application/xml")
            e.SetShouldHandle(false);
    });
    // Nobody is asked: no download, no status text, no print dialog of the page's own.
    web->Bind(wxEVT_WEB_INITDOWNLOAD, [](wxWebEvent& e) { e.SetDownloadAction(wxWEB_DOWNLOAD_CANCEL); });
    web->Bind(wxEVT_WEB_STATUSTEXT, [](wxWebEvent&) {});
    web->Bind(wxEVT_WEB_STATUSCHANGE, [](wxWebEvent&) {});
    web->Bind(wxEVT_WEB_SHOWCONTEXTMENU, [](wxWebEvent&) {});
    web->Bind(wxEVT_WEB_PRINTREQUESTED, [](wxWebEvent&) {});

    view->ready = !web->IsLoading();
    const bool ready = view->ready;
    views_.push_back(std::move(view));
    return LaneView{web, web, ready};
}
