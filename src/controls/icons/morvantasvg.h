#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QEventLoop;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace controls {

// Turns SVG text into a picture of a given pixel size. There is no drawing code here: one hidden
// tool window holds a web view on a blank page, and each rendering runs a script there that draws
// the SVG onto a canvas and hands back a PNG data URL. One renderer serves the whole program; it
// is started by the first Initialize() or Render() and kept until the application object goes.
//
// Pictures are QImage in Format_ARGB32_Premultiplied; a null QImage means "no picture".
// Everything runs on the user-interface thread.
//
// Render() is synchronous: it waits in a nested event loop that excludes user input, bounded by
// kRenderTimeoutMs. Never call it from a paint event: render when a property changes or from the
// ready callback, keep the picture and paint from it. The wait runs timers and queued calls, so
// the caller may be destroyed before Render returns: a QObject caller checks a QPointer to
// itself after every call.
//
// When the page's render process ends, every waiting and later rendering gives none at once, the
// page is loaded again, and the renderer is ready again once it answers; callbacks given to
// Initialize meanwhile run then.
class MorvantaSVG {
public:
    using InitializedCallback = std::function<void()>;

    // Starts the renderer on first use. While the renderer is not available a given callback is
    // queued (callbacks run once each, in queue order, when it becomes ready, also ready again
    // after a restart; IsAvailable() is true inside them); while it is available the callback
    // runs at once, before Initialize returns. An
    // empty callback only starts the renderer. What a queued callback throws is reported as an
    // unhandled error and the queue goes on.
    static void Initialize(InitializedCallback callback = {});
    // The same, but the callback is dropped if `context` (when given) has been destroyed by then.
    static void Initialize(QObject *context, InitializedCallback callback);

    // A new width x height picture with the SVG fitted inside it (aspect kept, centred, the rest
    // transparent), or none: while the renderer is not available (the first call also starts it), for
    // an empty text or a size of 0 or less, when the page cannot draw the SVG (no viewBox on its
    // root element, not an image), or when the page does not answer within kRenderTimeoutMs.
    // Raises platform::RuntimeException "An unexpected value has been returned for
    // MorvantaSVG.Render." when the page answers with something other than a data URL, and a
    // RuntimeException when the data URL does not decode to a picture.
    static QImage Render(const QString &svg, qint64 width, qint64 height);

    // True once the renderer can render; never goes back to false.
    static bool IsInitialized();
    // True while the renderer can render now: ready, and not restarting after its page's render
    // process ended.
    static bool IsAvailable();

    // The number of renderings in progress (renders waiting for the page); 0 when idle.
    static int AttemptsInProgress();

    // The left edge of the hidden window: one pixel left of the leftmost display (whole bounds).
    static int HiddenWindowLeft(const std::vector<int> &displayLeftEdges);

    // Bounds of the waits, in milliseconds.
    static constexpr int kRenderTimeoutMs = 3000; // one Render(), all of its evaluations
    static constexpr int kReadyPollMs = 250;      // the ready round trip is sent again this often
    static constexpr int kReadyDelayMs = 10;      // from the warm-up's answer to the ready callbacks
    static constexpr int kReadyTimeoutMs = 60000; // after this the renderer gives up getting ready
    static constexpr int kWarmUpTimeoutMs = 2000; // the first rendering, made before the renderer is ready
    static constexpr int kRestartLimit = 5;       // page processes that may end in a row before it gives up

private:
    struct QueuedCallback {
        InitializedCallback callback;
        QPointer<QObject> context;
        bool hasContext = false;
    };

    friend struct std::default_delete<MorvantaSVG>;
    MorvantaSVG();
    ~MorvantaSVG();
    MorvantaSVG(const MorvantaSVG &) = delete;
    MorvantaSVG &operator=(const MorvantaSVG &) = delete;

    static void ensureInstance();
    static void queueCallback(QueuedCallback entry);
    static void invokeDelegates();
    static void destroyInstance();
    static QString GenerateUUID(int count);
    static void setInitialized(bool value);

    int getDisplayMinimum() const;
    void loadPage();
    void onDocumentComplete(bool ok);
    void onRenderProcessTerminated(int status, int exitCode);
    void sendReadyRoundTrip();
    void onReadyAnswered();
    void pollWarmUp();
    void becomeReady();
    QString renderScriptFor(const QString &id, const QString &svg, qint64 width, qint64 height) const;
    QImage renderSVG(const QString &id, const QString &svg, qint64 width, qint64 height);
    // Runs `script` and waits for its value until the monotonic time `deadlineMs`; false on time-out.
    bool evaluate(const QString &script, qint64 deadlineMs, QVariant &value);

    static std::unique_ptr<MorvantaSVG> instance;
    static bool mIsInitialized;
    static qint64 initTime;
    static std::vector<QueuedCallback> onInitialized;

    QPointer<QWidget> mWindow;
    QPointer<QWebEngineView> mRenderer;
    QPointer<QWebEngineProfile> mProfile;
    QHash<QString, int> mAttempts;
    QString mPagePath;
    std::vector<QEventLoop *> mWaits; // the nested waits now running, innermost last
    bool mIsLoading = false;
    bool mRestarting = false;
    int mRestartsInARow = 0;
    // Counts the page's loads; callbacks of an earlier load (its process has ended) are dropped.
    int mGeneration = 0;
    bool mReadyAnswered = false;
    qint64 mReadyStartedMs = 0;
    QString mWarmUpId;
    qint64 mWarmUpStartedMs = 0;
    // Shared with callbacks that may arrive after the renderer is gone.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace controls
