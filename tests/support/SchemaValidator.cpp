// SPDX-License-Identifier: MIT
#include "tests/support/SchemaValidator.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace fpp::test {
namespace {

// Checks JSON with a child Python process that runs one of the two scripts held here as text, so
// that the jsonschema package does the judging. The constructor settles on an interpreter that can
// import the package; both checks then start it with the script after -c and the two file paths as
// its arguments. A script prints a line for each error and exits with 1, or with 0 when there is
// none. The exit status and the printed text become the returned string, which is empty for a
// pass.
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

// OpenAPI 3.0's "nullable" is no JSON Schema keyword: a nullable schema
// becomes "anyOf" of itself and null.
const QString answersScript = QStringLiteral(
    "import json, sys\n"
    "import jsonschema\n"
    "def plain(node):\n"
    "    if isinstance(node, list):\n"
    "        return [plain(n) for n in node]\n"
    "    if not isinstance(node, dict):\n"
    "        return node\n"
    "    node = {k: plain(v) for k, v in node.items()}\n"
    "    if node.pop('nullable', False):\n"
    "        return {'anyOf': [node, {'type': 'null'}]}\n"
    "    return node\n"
    "api = json.load(open(sys.argv[1], encoding='utf-8'))\n"
    "components = plain(api['components'])\n"
    "answers = json.load(open(sys.argv[2], encoding='utf-8'))\n"
    "bad = 0\n"
    "for i, a in enumerate(answers):\n"
    "    schema = {'$ref': '#/components/schemas/' + a['schema'], 'components': components}\n"
    "    for e in jsonschema.Draft202012Validator(schema).iter_errors(a['body']):\n"
    "        bad += 1\n"
    "        print('%d %s %s: %s' % (i, a['schema'], '/'.join(str(p) for p in e.absolute_path), "
    "e.message))\n"
    "sys.exit(1 if bad else 0)\n");

// Tries the import itself, as an interpreter may be there without the package: a failed import
// makes Python exit with a non-zero code. A program that does not start, or needs more than 30 s,
// counts as a no too.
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
    // The first candidate that passes is kept; when none does, python_ stays empty and available()
    // is false.
    for (const QString& candidate : candidates) {
        // findExecutable gives an empty string when PATH has no python3.
        if (!candidate.isEmpty() && hasJsonschema(candidate)) {
            python_ = candidate;
            return;
        }
    }
}

QString SchemaValidator::validate(const QString& documentPath) const {
    QProcess run;
    // Python writes a traceback to standard error; merged, it reaches the caller as the complaint,
    // for instance when check_schema refuses the schema itself.
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(python_, {QStringLiteral("-c"), script, QStringLiteral(FPP_RUN_DOCUMENT_SCHEMA),
                        documentPath});
    // Also false when the program did not start, so a call made although available() is false ends
    // here.
    if (!run.waitForFinished(60000))
        return QStringLiteral("the validator did not finish");
    const QString output = QString::fromUtf8(run.readAll()).trimmed();
    if (run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0)
        return {};
    // An empty string means a pass, so a failure that printed nothing needs a text of its own.
    return output.isEmpty() ? QStringLiteral("the validator failed") : output;
}

// The script puts the components at the root of a wrapper schema for each answer, so
// "#/components/schemas/NAME" resolves there, as do references from one schema to another. Answers
// count from 0: a complaint that begins with "2 " is about the third.
QString SchemaValidator::validateAnswers(const QString& openApiPath,
                                         const QString& answersPath) const {
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(python_, {QStringLiteral("-c"), answersScript, openApiPath, answersPath});
    if (!run.waitForFinished(60000))
        return QStringLiteral("the validator did not finish");
    const QString output = QString::fromUtf8(run.readAll()).trimmed();
    if (run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0)
        return {};
    return output.isEmpty() ? QStringLiteral("the validator failed") : output;
}

} // namespace fpp::test
