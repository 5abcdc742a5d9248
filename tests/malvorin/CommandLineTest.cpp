// SPDX-License-Identifier: MIT
#include "malvorin/cli/CommandLine.h"

#include "tests/support/SimulatorProcess.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using fpp::test::SimulatorProcess;
using malvorin::cli::CommandLine;

// Tests the malvorin command line mostly inside the test process: run hands the words to
// CommandLine and collects the exit code and both output streams here. The usage tests need no
// instrument, while the simulator tests start a SimulatorProcess and compare what was printed with
// the commands it received. The final test launches the real executable, to cover its exit status
// and environment. Throughout, 0 means success, 1 a failed transport and 2 bad usage.
struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome run(std::vector<std::string> args) {
    std::ostringstream out, err;
    // The words exclude the program's name, so the first one is the subcommand or a global option.
    const int code = CommandLine(out, err).run(args);
    return {code, out.str(), err.str()};
}

TEST(CommandLineReply, KindLineThenValue) {
    using malvorin::Reply;
    // An absent reply is the kind line alone. Whole reals keep a decimal, 2.0 and not 2, so they
    // stay recognisable as reals, and lines are printed one per row without brackets.
    const std::pair<Reply, const char*> cases[] = {
        {Reply(), "absent\n"},
        {Reply(std::string("R-860")), "text\nR-860\n"},
        {Reply(2.0), "real\n2.0\n"},
        {Reply(1e-6), "real\n1e-06\n"},
        {Reply(malvorin::Vector{1.5, 2.5, 3.0}), "vector\n[1.5, 2.5, 3.0]\n"},
        {Reply(malvorin::Matrix{{0.5, 0.001}, {0.6, 0.002}}),
         "matrix\n[[0.5, 0.001], [0.6, 0.002]]\n"},
        {Reply(malvorin::Lines{"a", "b"}), "lines\na\nb\n"},
    };
    for (const auto& [reply, text] : cases)
        EXPECT_EQ(CommandLine::describe(reply), text);
}

TEST(CommandLineUsage, BadUsageExitsWithTwoAndSaysWhy) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"frobnicate"},
        {"send"},
        {"send", "127.0.0.1"},
        {"send", "127.0.0.1", "--format"},
        {"send", "127.0.0.1", "--bogus", "x"},
        {"discover", "--port", "abc"},
        {"discover", "--timeout", "-1"},
        {"discover", "extra"},
        {"serial"},
        {"ports", "x"},
    };
    for (const auto& args : bad) {
        const auto o = run(args);
        EXPECT_EQ(o.code, 2) << testing::PrintToString(args);
        EXPECT_FALSE(o.err.empty()) << testing::PrintToString(args);
        // Complaints go to the error stream only, so a script reading the output never takes one
        // for a reply.
        EXPECT_TRUE(o.out.empty()) << testing::PrintToString(args);
    }
}

// Each of these is refused before anything is opened: a malformed network
// address is never tried as a serial port, whatever its words.
TEST(CommandLineUsage, ProblemsAreNamedAndNothingIsOpened) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"send", "", "product", "id"}, "send: The address is empty"},
        {{"send", "127.0.0.1:99999", "product", "id"}, "port 99999 of the address"},
        {{"send", "127.0.0.1:abc", "product", "id"}, "The port 'abc' of the address"},
        {{"send", "localhost:0", "product", "id"}, "is outside 1 to 65535"},
        {{"serial", "localhost:"}, "has no port number after the colon"},
        {{"serial", "1.2.3"}, "'1.2.3' is not an IPv4 address"},
        {{"send", "127.0.0.1:1", "--format", "bogus", "x"},
         "--format must be auto, strip, array, matrix, number, none or null, not 'bogus'"},
        {{"send", "127.0.0.1:1", "--format=bogus", "x"}, "not 'bogus'"},
        {{"send", "127.0.0.1:1", "smu1", ""}, "a command WORD is empty"},
        {{"send", "127.0.0.1:1", "--no-response", "x", "--no-response"},
         "--no-response given more than once"},
        {{"send", "127.0.0.1:1", "--no-response=yes", "x"}, "--no-response takes no value"},
        {{"discover", "--port", "9", "--port=10"}, "--port given more than once"},
        {{"discover", "--timeout", "nan"}, "--timeout needs a positive number of seconds"},
        {{"discover", "--timeout"}, "--timeout needs a value"},
        {{"--bogus", "ports"}, "malvorin: unknown option --bogus"},
    };
    for (const auto& [args, message] : cases) {
        const auto o = run(args);
        EXPECT_EQ(o.code, 2) << testing::PrintToString(args);
        EXPECT_NE(o.err.find(message), std::string::npos) << o.err;
        // A failed connection is reported as "Cannot connect to ...", so the absence of that word
        // shows that no connection was tried.
        EXPECT_EQ(o.err.find("Cannot"), std::string::npos) << o.err;
    }
}

TEST(CommandLineUsage, VersionIsTheProjectVersion) {
    const auto o = run({"--version"});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, "malvorin " FPP_PROJECT_VERSION "\n");
}

TEST(CommandLineUsage, EverySubcommandHasHelp) {
    for (const char* sub : {"ports", "discover", "send", "serial"}) {
        const auto o = run({sub, "--help"});
        EXPECT_EQ(o.code, 0);
        // rfind with position 0 can match only at the start, which makes this a test for the
        // prefix.
        EXPECT_EQ(o.out.rfind(std::string("malvorin ") + sub, 0), 0u) << o.out;
    }
    EXPECT_EQ(run({"--help"}).code, 0);
}

TEST(CommandLineFailures, TransportErrorsExitWithOne) {
    // The address is valid and the test counts on nothing listening on port 1, so the failure
    // comes from connecting and gives 1, not 2.
    const auto refused = run({"send", "127.0.0.1:1", "smu1", "measure"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("Cannot connect to 127.0.0.1:1"), std::string::npos) << refused.err;
    const auto missing = run({"serial", "/dev/no-such-port"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("/dev/no-such-port"), std::string::npos);
}

TEST(CommandLineWithSimulator, SendPrintsTheParsedReplyOnBothLinks) {
    SimulatorProcess sim;
    for (const std::string& address :
         {sim.tcpAddress().toStdString(), sim.ptyPath().toStdString()}) {
        auto o = run({"send", address, "product", "id"});
        EXPECT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(o.out, "text\nR740\n");
        o = run({"send", address, "--no-response", "smu1", "set", "voltage", "-0.25"});
        // With --no-response the reply is an empty text: the kind line, then an empty value line.
        EXPECT_EQ(o.out, "text\n\n");
        // Depends on the command before it: the first number of the matrix must be the -0.25 just
        // set. The second is a reading, so the pattern accepts any number there.
        o = run({"send", address, "smu1", "measure"});
        static const QRegularExpression measured(
            QRegularExpression::anchoredPattern(R"(matrix\n\[\[-0\.25, -?[0-9.e-]+\]\]\n)"));
        EXPECT_TRUE(measured.match(QString::fromStdString(o.out)).hasMatch()) << o.out;
        o = run({"send", address, "--format", "null", "smu1", "get", "range"});
        EXPECT_EQ(o.out.substr(0, 5), "text\n");
    }
    // Both links ran the same sequence, so their records must agree word for word. Index 1 is the
    // set command, after "product id".
    EXPECT_EQ(sim.commandsOn("tcp"), sim.commandsOn("serial"));
    EXPECT_EQ(sim.commandsOn("tcp").value(1), "smu1 set voltage -0.25");
}

// Options as "--opt=value" or "--opt value", before or after the words;
// negative numbers are words; "--" ends the options.
TEST(CommandLineWithSimulator, OptionSpellingsAndWordsThatStartWithADash) {
    SimulatorProcess sim;
    const std::string address = "localhost:" + std::to_string(sim.tcpPort());
    auto o = run({"send", address, "smu1", "set", "voltage", "-0.5", "--no-response"});
    EXPECT_EQ(o.code, 0) << o.err;
    o = run({"send", address, "--format=number", "smu1", "get", "range"});
    EXPECT_EQ(o.out.substr(0, 5), "real\n") << o.out << o.err;
    // After "--" the word "-x" is sent as part of the command; before it, "-x" would be taken for
    // an option.
    o = run({"send", "--format", "null", "--no-response", address, "--", "product", "-x"});
    EXPECT_EQ(o.code, 0) << o.err;
    // A command sent with --no-response returns without waiting for the instrument, so the
    // simulator may not have recorded the last one yet.
    ASSERT_TRUE(sim.waitForCommands(3));
    EXPECT_EQ(sim.commands(),
              (QStringList{"smu1 set voltage -0.5", "smu1 get range", "product -x"}));
}

TEST(CommandLineWithSimulator, SerialAndDiscover) {
    SimulatorProcess sim({"--serial", "C0A1B2C3D4E5", "--answer-twice"});
    auto o = run({"serial", sim.tcpAddress().toStdString()});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "board_number=54501 week=3 year=203 model=134 product=770\n");
    o = run({"discover", "--broadcast", "127.0.0.1", "--port", std::to_string(sim.udpPort()),
             "--tcp-port", std::to_string(sim.tcpPort()), "--timeout", "0.2"});
    EXPECT_EQ(o.code, 0) << o.err;
    // The simulator answers twice and both answers are printed: discover does not merge
    // duplicates.
    EXPECT_EQ(o.out, "127.0.0.1\n127.0.0.1\n");
}

TEST(CommandLineWithSimulator, PortsListsTheInstrumentsPseudoTerminal) {
    SimulatorProcess sim;
    qputenv("MALVORIN_EXTRA_PORTS", sim.ptyPath().toUtf8());
    const auto o = run({"ports"});
    // Removed before the checks, so that later tests in this process do not see the extra port.
    qunsetenv("MALVORIN_EXTRA_PORTS");
    EXPECT_EQ(o.code, 0);
    EXPECT_NE(o.out.find(sim.ptyPath().toStdString() + "\n"), std::string::npos) << o.out;
}

// The program itself: exit codes as the shell sees them, and the reply bound
// taken from the environment.
TEST(CommandProgram, SilentInstrumentFailsWithinTheBoundFromTheEnvironment) {
    // Only this one command goes unanswered, so "product id" below still gets its reply from the
    // same simulator.
    SimulatorProcess sim({"--silent", "smu1 measure"});
    QProcess program;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("MALVORIN_REPLY_TIMEOUT", "0.3");
    // Stays in force for the later starts of this process object, so all three runs use the short
    // bound.
    program.setProcessEnvironment(env);
    program.start(MALVORIN_CLI_PATH, {"send", sim.tcpAddress(), "smu1", "measure"});
    // Waiting at most 5 s also proves that the bound applies. Each run must have ended before the
    // same object can be started again.
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitCode(), 1);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(err.contains("No reply within 0.3 s")) << err.toStdString();
    EXPECT_TRUE(err.contains("'smu1 measure'")) << err.toStdString();

    program.start(MALVORIN_CLI_PATH, {"send", sim.tcpAddress(), "product", "id"});
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardOutput(), "text\nR740\n");

    program.start(MALVORIN_CLI_PATH, {"send"});
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitCode(), 2);
}

} // namespace
