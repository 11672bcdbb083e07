#include "controls/icons/morvantasvg.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/toolwindow.h"
#include "platform/unhandled.h"
#include "platform/windowregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>

namespace controls {

namespace {

const QString kWarmUpSvg = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"><rect width=\"1\" height=\"1\"/></svg>");

const QString kPageFileName = QStringLiteral("morvantasvg.html");

const QString kBlankPage = QStringLiteral(
    "<!DOCTYPE html><html lang=\"en\"><head><title></title><meta charset=\"utf-8\">"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=2\"></head><body></body></html>");

// The page has no host channel: the host callback is called only where one exists. The renderer
// counts as ready when this script's round trip has answered (the first evaluation after a
// finished load can stay unanswered for seconds, while later ones answer within milliseconds).
const QString kReadyScript =
    QStringLiteral("if (window.morvantaHost) { window.morvantaHost(\"ready\"); } \"ready\";");

// Draws an SVG onto a canvas of width x height, fitted by its viewBox and centred, and gives the
// canvas as a PNG data URL. The SVG is parsed inside a <template>, whose content is inert, so its
// markup neither loads nor runs anything; a root element without a viewBox fails.
const QString kPageFunction = QStringLiteral(
    "async function renderSVG(id, svg, width = 1000, height = 1000) {"
    "  const img = document.createElement(\"img\");"
    "  const svgParent = document.createElement(\"template\");"
    "  svgParent.innerHTML = svg;"
    "  let iconWidth = width;"
    "  let iconHeight = height;"
    "  const root = svgParent.content.firstElementChild;"
    "  if (root) {"
    "    const fields = root.getAttribute(\"viewBox\").split(\" \");"
    "    iconWidth = Number(fields[2]);"
    "    iconHeight = Number(fields[3]);"
    "    const ratioWidth = width / iconWidth;"
    "    const ratioHeight = height / iconHeight;"
    "    const ratio = Math.min(ratioHeight, ratioWidth);"
    "    iconWidth *= ratio;"
    "    iconHeight *= ratio;"
    "  }"
    "  img.src = \"data:image/svg+xml;charset=utf-8,\" + encodeURIComponent(svg);"
    "  await new Promise((resolve, reject) => { img.onload = resolve; img.onerror = reject; });"
    "  const canvas = document.createElement(\"canvas\");"
    "  canvas.width = width;"
    "  canvas.height = height;"
    "  canvas.getContext(\"2d\").drawImage(img, (canvas.width - iconWidth) / 2,"
    "      (canvas.height - iconHeight) / 2, iconWidth, iconHeight);"
    "  return canvas.toDataURL(\"image/png\");"
    "}");

// Reads one rendering's state: its data URL once stored, "failed" once the page function has
// failed, undefined while it runs. A data URL that has been read is dropped from the cache, since
// every rendering has its own id and nobody reads it again.
QString readScript(const QString &id) {
    const QString idLiteral = QLatin1Char('"') + id + QLatin1Char('"'); // ids are letters only
    return QStringLiteral("(function (id) {"
                          "  if (window.imageFailures && window.imageFailures[id]) {"
                          "    delete window.imageFailures[id]; return \"failed\"; }"
                          "  if (window.images && window.images.hasOwnProperty(id)) {"
                          "    const url = window.images[id]; delete window.images[id]; return url; }"
                          "  return undefined;"
                          "})(") %
           idLiteral % QStringLiteral(");");
}

// Starts the rendering of options.id unless it has been started already. The options live in
// the function's own scope: a global would be overwritten by a rendering started while this one
// runs, and its result would be stored under the other rendering's id.
QString renderScript(const QString &optionsJson) {
    return kPageFunction %
           QStringLiteral(
               "(function (options) {"
               "  if (!window.images) window.images = {};"
               "  if (!window.imageFailures) window.imageFailures = {};"
               "  if (!window.imagesStarted) window.imagesStarted = {};"
               "  if (window.imagesStarted.hasOwnProperty(options.id) == false) {"
               "    window.imagesStarted[options.id] = true;"
               "    renderSVG(options.id, options.svg, options.width, options.height, options.scale)"
               "      .then((result) => { window.images[options.id] = result; },"
               "            () => { window.imageFailures[options.id] = true; })"
               "      .finally(() => { delete window.imagesStarted[options.id]; });"
               "  }"
               "})(") %
           optionsJson % QStringLiteral(");");
}

qint64 monotonicMs() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

std::unique_ptr<MorvantaSVG> MorvantaSVG::instance;
bool MorvantaSVG::mIsInitialized = false;
qint64 MorvantaSVG::initTime = 0;
std::vector<MorvantaSVG::QueuedCallback> MorvantaSVG::onInitialized;

// --- shared members ---------------------------------------------------------------------------

void MorvantaSVG::Initialize(InitializedCallback callback) {
    QueuedCallback entry;
    entry.callback = std::move(callback);
    queueCallback(std::move(entry));
}

void MorvantaSVG::Initialize(QObject *context, InitializedCallback callback) {
    QueuedCallback entry;
    entry.callback = std::move(callback);
    entry.context = context;
    entry.hasContext = context != nullptr;
    queueCallback(std::move(entry));
}

void MorvantaSVG::queueCallback(QueuedCallback entry) {
    if (IsAvailable()) {
        if (entry.callback && (!entry.hasContext || entry.context)) {
            entry.callback();
        }
        return;
    }
    if (initTime == 0) {
        initTime = std::max<qint64>(1, platform::MicrosecondClock::now());
    }
    if (entry.callback) {
        onInitialized.push_back(std::move(entry));
    }
    // Also when an earlier start failed: otherwise the queued callbacks would wait for ever.
    ensureInstance();
}

bool MorvantaSVG::IsInitialized() {
    return mIsInitialized;
}

bool MorvantaSVG::IsAvailable() {
    return mIsInitialized && instance && !instance->mRestarting;
}

void MorvantaSVG::setInitialized(bool value) {
    mIsInitialized = value;
}

int MorvantaSVG::AttemptsInProgress() {
    return instance ? int(instance->mAttempts.size()) : 0;
}

int MorvantaSVG::HiddenWindowLeft(const std::vector<int> &displayLeftEdges) {
    int minimum = 0;
    for (int left : displayLeftEdges) {
        minimum = std::min(minimum, left);
    }
    return minimum - 1;
}

QImage MorvantaSVG::Render(const QString &svg, qint64 width, qint64 height) {
    ensureInstance();
    if (!IsAvailable()) {
        return {};
    }
    // Chromium's canvas stops well below this; a larger request could only fail there.
    constexpr qint64 kLargestSide = 16384;
    if (svg.isEmpty() || width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
        return {};
    }
    return instance->renderSVG(GenerateUUID(50), svg, width, height);
}

QString MorvantaSVG::GenerateUUID(int count) {
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QString id;
    if (count <= 0) {
        return id;
    }
    id.reserve(count);
    auto *random = QRandomGenerator::global();
    for (int i = 0; i < count; ++i) {
        id.append(alphabet.at(int(random->bounded(quint32(alphabet.size())))));
    }
    return id;
}

void MorvantaSVG::ensureInstance() {
    if (instance) {
        return;
    }
    instance.reset(new MorvantaSVG());
    // The web view must go while the application object still exists; a static's destructor
    // runs too late for that.
    static bool routineAdded = false;
    if (!routineAdded) {
        routineAdded = true;
        qAddPostRoutine(&MorvantaSVG::destroyInstance);
    }
}

void MorvantaSVG::destroyInstance() {
    instance.reset();
}

void MorvantaSVG::invokeDelegates() {
    // Every callback runs, also after one that failed; each failure is reported on its own.
    std::vector<QueuedCallback> waiting;
    waiting.swap(onInitialized);
    for (auto &entry : waiting) {
        if (entry.callback && (!entry.hasContext || entry.context)) {
            platform::guarded([&entry] { entry.callback(); });
        }
    }
}

// --- the renderer object ----------------------------------------------------------------------

MorvantaSVG::MorvantaSVG() {
    const int left = getDisplayMinimum() - 1;

    // Prepare the page file first, so that a folder that cannot be written leaves nothing behind.
    mPagePath = QDir(platform::privateTempFolder()).filePath(kPageFileName);
    QFile pageFile(mPagePath);
    if (!pageFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw platform::IOException(
            QStringLiteral("Unable to create %1: %2").arg(mPagePath, pageFile.errorString()));
    }
    pageFile.close();

    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window->setObjectName(QStringLiteral("MorvantaSVGWindow"));
    window->setAttribute(Qt::WA_DontShowOnScreen, true);
    window->resize(100, 100);
    window->move(left, window->y());
    platform::makeToolWindow(window.get());

    // An own profile in memory: nothing of the rasteriser's lands on disk or is shared.
    mProfile = new QWebEngineProfile(window.get());
    auto *view = new QWebEngineView(window.get());
    view->setPage(new QWebEnginePage(mProfile, view));
    view->setEnabled(true);
    view->resize(window->size());
    mRenderer = view;
    window->setVisible(false);
    mWindow = window.release();
    platform::WindowRegistry::instance().track(mWindow);

    QObject::connect(
        mRenderer->page(), &QWebEnginePage::renderProcessTerminated, mRenderer,
        [this, alive = mAlive](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
            if (*alive) {
                platform::guarded([&] { onRenderProcessTerminated(int(status), exitCode); });
            }
        });
    loadPage();
}

MorvantaSVG::~MorvantaSVG() {
    *mAlive = false;
    // The page goes before its profile, the view before its window.
    delete mRenderer.data();
    delete mWindow.data();
}

int MorvantaSVG::getDisplayMinimum() const {
    std::vector<int> lefts;
    const auto screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        lefts.push_back(screen->geometry().left());
    }
    return HiddenWindowLeft(lefts) + 1;
}

void MorvantaSVG::loadPage() {
    if (!mRenderer) {
        return;
    }
    mIsLoading = true;
    mReadyAnswered = false;
    QObject::connect(mRenderer->page(), &QWebEnginePage::loadFinished, mRenderer,
                     [this, alive = mAlive](bool ok) {
                         if (*alive) {
                             platform::guarded([this, ok] { onDocumentComplete(ok); });
                         }
                     });
    mRenderer->page()->setHtml(kBlankPage, QUrl::fromLocalFile(mPagePath));
}

void MorvantaSVG::onDocumentComplete(bool ok) {
    // A load that failed is the end of a page whose process has just ended; the load that
    // follows it reports again.
    if (!ok && mRestarting) {
        return;
    }
    // Later loads must not start this again.
    QObject::disconnect(mRenderer->page(), &QWebEnginePage::loadFinished, mRenderer, nullptr);
    mIsLoading = false;
    mReadyStartedMs = monotonicMs();
    sendReadyRoundTrip();
}

void MorvantaSVG::onRenderProcessTerminated(int status, int exitCode) {
    qWarning("MorvantaSVG: the rasteriser page's process ended (status %d, code %d); restarting it.", status,
             exitCode);
    ++mGeneration;
    mRestarting = true;
    // The page will not answer any more: every waiting rendering gives none now.
    for (QEventLoop *wait : mWaits) {
        wait->quit();
    }
    QObject::disconnect(mRenderer->page(), &QWebEnginePage::loadFinished, mRenderer, nullptr);
    if (++mRestartsInARow > kRestartLimit) {
        qWarning("MorvantaSVG: the rasteriser page keeps ending; icons stay empty.");
        return;
    }
    // Not from inside the web engine's notification: the load starts a new render process.
    QTimer::singleShot(0, mRenderer, [this, alive = mAlive] {
        if (*alive) {
            platform::guarded([this] { loadPage(); });
        }
    });
}

void MorvantaSVG::sendReadyRoundTrip() {
    if (mReadyAnswered || !mRenderer) {
        return;
    }
    const int generation = mGeneration;
    mRenderer->page()->runJavaScript(kReadyScript, [this, alive = mAlive, generation](const QVariant &) {
        if (*alive && generation == mGeneration) {
            platform::guarded([this] { onReadyAnswered(); });
        }
    });
    // The first round trip may go unanswered; ask again until one answers, within a bound.
    if (monotonicMs() - mReadyStartedMs < kReadyTimeoutMs) {
        QTimer::singleShot(kReadyPollMs, mRenderer, [this, alive = mAlive, generation] {
            if (*alive && generation == mGeneration) {
                platform::guarded([this] { sendReadyRoundTrip(); });
            }
        });
    } else {
        qWarning("MorvantaSVG: the rasteriser page did not answer; icons stay empty.");
    }
}

void MorvantaSVG::onReadyAnswered() {
    if (mReadyAnswered) {
        return;
    }
    mReadyAnswered = true;
    // One rendering before the first caller's, waited for without a nested loop: the page's
    // first canvas and image take their set-up then. Made inside a nested wait, that first
    // rendering could stay unanswered for longer than the wait's bound.
    mWarmUpId = GenerateUUID(50);
    mWarmUpStartedMs = monotonicMs();
    mRenderer->page()->runJavaScript(renderScriptFor(mWarmUpId, kWarmUpSvg, 1, 1));
    pollWarmUp();
}

void MorvantaSVG::pollWarmUp() {
    if (!mRenderer) {
        return;
    }
    const int generation = mGeneration;
    mRenderer->page()->runJavaScript(
        readScript(mWarmUpId), [this, alive = mAlive, generation](const QVariant &value) {
            if (!*alive || generation != mGeneration) {
                return;
            }
            const QString text = value.isValid() && !value.isNull() ? value.toString() : QString();
            const bool finished = !text.isEmpty() && text != QLatin1String("undefined");
            if (finished || monotonicMs() - mWarmUpStartedMs > kWarmUpTimeoutMs) {
                becomeReady();
                return;
            }
            QTimer::singleShot(5, mRenderer, [this, alive, generation] {
                if (*alive && generation == mGeneration) {
                    platform::guarded([this] { pollWarmUp(); });
                }
            });
        });
}

void MorvantaSVG::becomeReady() {
    // Outside the web engine's callback: a ready callback may render at once, which waits in a
    // nested loop. Through a timer, not a posted call: a call posted from inside the web engine's
    // callback is delivered while the engine's own work is still under way, and no answer then
    // reaches the nested loop until it times out. Until this runs the renderer still counts as
    // loading, so callbacks keep their queue order.
    const int generation = mGeneration;
    QTimer::singleShot(kReadyDelayMs, mRenderer, [this, alive = mAlive, generation] {
        if (*alive && generation == mGeneration) {
            mRestarting = false;
            mRestartsInARow = 0;
            setInitialized(true);
            invokeDelegates();
        }
    });
}

QString MorvantaSVG::renderScriptFor(const QString &id, const QString &svg, qint64 width,
                                     qint64 height) const {
    QJsonObject options;
    options.insert(QStringLiteral("id"), id);
    options.insert(QStringLiteral("svg"), svg);
    options.insert(QStringLiteral("width"), width);
    options.insert(QStringLiteral("height"), height);
    options.insert(QStringLiteral("scale"), mWindow ? mWindow->devicePixelRatioF() : 1.0);
    // The JSON writer escapes the SVG's quotes and line breaks; the text is a script literal.
    return renderScript(QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact)));
}

bool MorvantaSVG::evaluate(const QString &script, qint64 deadlineMs, QVariant &value) {
    struct Answer {
        bool done = false;
        QVariant value;
        QPointer<QEventLoop> loop;
    };
    const qint64 remaining = deadlineMs - monotonicMs();
    if (remaining <= 0 || !mRenderer || mRestarting) {
        return false;
    }
    // The callback may come after this wait has ended (or never): it writes only into `answer`,
    // which it shares, and quits the loop only while that loop still exists.
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    answer->loop = &loop;
    mRenderer->page()->runJavaScript(script, [answer](const QVariant &result) {
        answer->done = true;
        answer->value = result;
        if (answer->loop) {
            answer->loop->quit();
        }
    });
    if (!answer->done) {
        QTimer timeout;
        timeout.setSingleShot(true);
        timeout.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        timeout.start(int(remaining));
        // A render asked for inside this loop (a timer, a deferred call) runs its own nested
        // wait with its own answer; user input waits until the rendering is done.
        struct WaitGuard {
            std::vector<QEventLoop *> &waits;
            QEventLoop *loop;
            ~WaitGuard() { waits.erase(std::find(waits.begin(), waits.end(), loop)); }
        };
        mWaits.push_back(&loop);
        const WaitGuard guard{mWaits, &loop};
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    answer->loop = nullptr;
    if (!answer->done || mRestarting) {
        return false;
    }
    value = answer->value;
    return true;
}

QImage MorvantaSVG::renderSVG(const QString &id, const QString &svg, qint64 width, qint64 height) {
    if (!mIsInitialized || !mRenderer || mRestarting) {
        return {};
    }
    // The id stays counted while its rendering is in progress, whatever way this call ends.
    mAttempts.insert(id, 0);
    struct AttemptGuard {
        QHash<QString, int> &attempts;
        const QString &id;
        ~AttemptGuard() { attempts.remove(id); }
    } guard{mAttempts, id};

    // Start the rendering, then read its state until the page has stored the picture or marked
    // the failure, within the bound: reading once right after the start would nearly always find
    // the rendering still running, and give no picture for a valid SVG.
    const qint64 deadline = monotonicMs() + kRenderTimeoutMs;
    mRenderer->page()->runJavaScript(renderScriptFor(id, svg, width, height));
    const QString read = readScript(id);
    QString text;
    for (;;) {
        QVariant value;
        if (!evaluate(read, deadline, value)) {
            return {};
        }
        ++mAttempts[id];
        text = value.isValid() && !value.isNull() ? value.toString() : QString();
        if (!text.isEmpty() && text != QLatin1String("undefined")) {
            break;
        }
    }
    if (text == QLatin1String("failed")) {
        return {};
    }
    if (text.section(QLatin1Char(':'), 0, 0).compare(QLatin1String("data"), Qt::CaseInsensitive) != 0) {
        throw platform::RuntimeException(
            QStringLiteral("An unexpected value has been returned for MorvantaSVG.Render."));
    }
    const QByteArray bytes = QByteArray::fromBase64(text.section(QLatin1Char(','), -1).toLatin1());
    QImage decoded;
    if (!decoded.loadFromData(bytes, "PNG")) {
        throw platform::RuntimeException(
            QStringLiteral("The picture returned for MorvantaSVG.Render could not be decoded."));
    }
    QImage picture(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(picture.rect(), decoded, decoded.rect());
    }
    return picture;
}

} // namespace controls
