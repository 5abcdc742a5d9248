// SPDX-License-Identifier: MIT
// The API's OpenAPI document, checked by a validator of its own from the
// npm registry (setup.sh fetches it into third_party/npm).
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

TEST(OpenApiDocument, IsAValidOpenApiDocument) {
#ifdef _WIN32
    const QString validator = QStringLiteral(FPP_NPM_BIN "/swagger-cli.cmd");
#else
    const QString validator = QStringLiteral(FPP_NPM_BIN "/swagger-cli");
#endif
    if (!QFileInfo::exists(validator))
        GTEST_SKIP() << "@apidevtools/swagger-cli is not in third_party/npm: ./setup.sh fetches "
                        "it from the npm registry";
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(validator, {"validate", FPP_OPENAPI_DOCUMENT});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
}

} // namespace
