// SPDX-License-Identifier: MIT
#include "tests/support/SchemaValidator.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace fpp::test {
namespace {

// Checks a JSON file by running a short Python program in a child process. The constructor looks
// once for an interpreter that can import jsonschema and keeps its path, which each validation
// then uses. The script receives the schema path and the document path as arguments, prints one
// "path: message" line per error and reports the verdict through its exit code, which validate()
// turns into an empty or non-empty string.
const QString script =
    QStringLiteral("import json, sys\n"
                   "import jsonschema\n"
                   "schema = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                   "document = json.load(open(sys.argv[2], encoding='utf-8'))\n"
                   "jsonschema.Draft202012Validator.check_schema(schema)\n"
                   "errors = list(jsonschema.Draft202012Validator(schema).iter_errors(document))\n"
                   "for e in errors:\n"
                   "    print('/'.join(str(p) for p in e.absolute_path) + ': ' + e.message)\n"
                   "sys.exit(1 if errors else 0)\n");

// Really imports the package, since an interpreter can exist without it. One that fails to start
// or takes over 30 s counts as lacking it.
bool hasJsonschema(const QString& python) {
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import jsonschema")});
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

} // namespace

SchemaValidator::SchemaValidator() {
    // The Python on PATH first, then the system's (where Debian's package lives).
    // On Windows only a Windows Python: under Wine /usr/bin/python3 names the
    // Linux program, which Wine neither waits for nor reads the exit code of.
    QStringList candidates{QStandardPaths::findExecutable(QStringLiteral("python3"))};
#ifndef _WIN32
    candidates << QStringLiteral("/usr/bin/python3");
#endif
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty() && hasJsonschema(candidate)) {
            python_ = candidate;
            return;
        }
    }
}

// Call only when available() is true. Merged channels put a Python traceback into the returned
// text too.
QString SchemaValidator::validate(const QString& documentPath) const {
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(python_, {QStringLiteral("-c"), script, QStringLiteral(FPP_RUN_DOCUMENT_SCHEMA),
                        documentPath});
    if (!run.waitForFinished(60000))
        return QStringLiteral("the validator did not finish");
    const QString output = QString::fromUtf8(run.readAll()).trimmed();
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    if (run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0)
        return {};
    return output.isEmpty() ? QStringLiteral("the validator failed") : output;
}

} // namespace fpp::test
