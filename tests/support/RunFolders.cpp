// SPDX-License-Identifier: MIT
// Linked into every test program by fpp_add_test: before main, the user's
// folders move into a root of the run's own, so that no test, and no program
// a test starts, reads or writes the user's profile folder, catalogue,
// settings or temporary files, whether or not its fixture moves them again.
#include "tests/support/UserFolders.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

class RunFolders {
public:
    RunFolders() {
        // A death test's child: its parent's folders are in the environment.
        if (qEnvironmentVariableIsSet(fpp::test::UserFolders::rootVariable)) {
            const QString settings = qEnvironmentVariable("FPP_SETTINGS_FOLDER");
            if (!settings.isEmpty())
                fpp::test::UserFolders::useSettingsFolder(settings);
            return;
        }
        root_ = std::make_unique<QTemporaryDir>();
        if (!root_->isValid()) {
            std::fprintf(stderr, "cannot create the test run's folder: %s\n",
                         qPrintable(root_->errorString()));
            std::abort();
        }
        folders_ = std::make_unique<fpp::test::UserFolders>(root_->path());
    }
    ~RunFolders() {
        folders_.reset(); // the variables back first, then the folder goes
        root_.reset();
    }
    RunFolders(const RunFolders&) = delete;
    RunFolders& operator=(const RunFolders&) = delete;

private:
    std::unique_ptr<QTemporaryDir> root_;
    std::unique_ptr<fpp::test::UserFolders> folders_;
};

const RunFolders runFolders;

} // namespace
