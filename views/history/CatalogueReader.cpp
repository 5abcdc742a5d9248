// SPDX-License-Identifier: MIT
#include "views/history/CatalogueReader.h"

#include "measurement/catalogue/Catalogue.h"

#include <QMetaObject>
#include <chrono>

namespace {

// How long after the lab catalogue was found away the next listing reads
// the station's own catalogue without asking the lab again.
constexpr std::chrono::seconds labRetryDelay{30};

} // namespace

// The reader's side on its thread: the open connections and which of the
// two catalogues the listing is read from.
class CatalogueReader::Worker {
public:
    void setUrls(const QString& labUrl, const QString& localUrl) {
        labUrl_ = labUrl;
        localUrl_ = localUrl == labUrl ? QString() : localUrl;
        lab_.reset();
        local_.reset();
        readingLocal_ = false;
        awaySince_ = QDateTime();
        lastLabError_.clear();
    }

    CataloguePage read(int ticket, const RunFilter& filter, int offset, int limit) {
        CataloguePage page;
        page.ticket = ticket;
        page.filter = filter;
        page.offset = offset;
        // A new listing asks the lab again, unless it was found away a
        // moment ago: a server that does not answer costs its connect
        // time-out at every question.
        if (offset == 0)
            readingLocal_ = !localUrl_.isEmpty() && awaySince_.isValid() &&
                            std::chrono::steady_clock::now() < retryLab_;
        if (!readingLocal_ && fill(page, lab_, labUrl_, limit)) {
            awaySince_ = QDateTime();
            return page;
        }
        if (!readingLocal_) {
            lastLabError_ = page.error;
            if (localUrl_.isEmpty())
                return page;
            if (!awaySince_.isValid())
                awaySince_ = QDateTime::currentDateTime();
            retryLab_ = std::chrono::steady_clock::now() + labRetryDelay;
            readingLocal_ = true;
        }
        page.error.clear();
        if (!fill(page, local_, localUrl_, limit))
            page.error = lastLabError_ + QLatin1Char('\n') + page.error;
        page.labProblem = lastLabError_;
        page.labAwaySince = awaySince_;
        return page;
    }

private:
    // Reads the page from the catalogue at url into page; false with
    // page.error set when it could not be read. A connection that failed
    // is made again at the next reading.
    static bool fill(CataloguePage& page, std::unique_ptr<Catalogue>& catalogue, const QString& url,
                     int limit) {
        if (!catalogue) {
            auto opened = Catalogue::open(url);
            if (!opened.ok()) {
                page.error = opened.error;
                return false;
            }
            catalogue = std::move(*opened.value);
        }
        page.source = catalogue->url().display();
        auto runs = catalogue->listPage(page.filter, page.offset, limit);
        if (runs.ok() && page.offset == 0 && !firstPage(page, *catalogue))
            runs = decltype(runs)::failure(page.error);
        if (!runs.ok()) {
            page.error = runs.error;
            catalogue.reset();
            return false;
        }
        page.runs = std::move(*runs.value);
        return true;
    }

    static bool firstPage(CataloguePage& page, Catalogue& catalogue) {
        const auto matching = catalogue.count(page.filter);
        const auto total = catalogue.count();
        const auto samples = catalogue.samples();
        const auto operators = catalogue.operators();
        for (const QString* error :
             {&matching.error, &total.error, &samples.error, &operators.error})
            if (!error->isEmpty()) {
                page.error = *error;
                return false;
            }
        page.matching = *matching.value;
        page.total = *total.value;
        page.samples = *samples.value;
        page.operators = *operators.value;
        return true;
    }

    QString labUrl_;
    QString localUrl_;
    std::unique_ptr<Catalogue> lab_;
    std::unique_ptr<Catalogue> local_;
    bool readingLocal_ = false;
    QDateTime awaySince_;
    std::chrono::steady_clock::time_point retryLab_;
    QString lastLabError_;
};

CatalogueReader::CatalogueReader(QObject* parent)
    : QObject(parent), context_(new QObject), worker_(std::make_unique<Worker>()) {
    qRegisterMetaType<CataloguePage>();
    thread_.setObjectName(QStringLiteral("catalogue reader"));
    context_->moveToThread(&thread_);
}

CatalogueReader::~CatalogueReader() {
    if (thread_.isRunning()) {
        // The connections close on the thread that opened them.
        post([this] {
            worker_.reset();
            thread_.quit();
        });
        thread_.wait();
    }
    delete context_;
}

template <typename Work> void CatalogueReader::post(Work&& work) {
    if (!thread_.isRunning())
        thread_.start();
    QMetaObject::invokeMethod(context_, std::forward<Work>(work), Qt::QueuedConnection);
}

void CatalogueReader::setUrls(const QString& labUrl, const QString& localUrl) {
    post([this, labUrl, localUrl] { worker_->setUrls(labUrl, localUrl); });
}

int CatalogueReader::read(const RunFilter& filter, int offset, int limit) {
    const int ticket = ++lastTicket_;
    post([this, ticket, filter, offset, limit] {
        const CataloguePage page = worker_->read(ticket, filter, offset, limit);
        QMetaObject::invokeMethod(
            this, [this, page] { emit pageRead(page); }, Qt::QueuedConnection);
    });
    return ticket;
}
