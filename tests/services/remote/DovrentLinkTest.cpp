// The sibling-viewer link over a loopback server playing the sibling: the
// announcement, a download polled until available, the sibling's answers
// read as status and message, and its messages shown to the user.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/user/messagebox.h"
#include "services/remote/DovrentLink.h"
#include "services/remote/XmlRpc.h"
#include "tests/import/XmlRpcAnswers.h"
#include "tests/support/LoopbackHttpServer.h"

namespace dovrent_link_test {

namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpServer;
using xml_rpc_answers::BodyOf;
using xml_rpc_answers::HttpAnswer;
using xml_rpc_answers::OneParameter;

// The sibling's JSON answer as the string result of a call.
LoopbackHttpServer::Answer Json(const std::string& json) {
    // The JSON travels as text inside an XML element, so its markup characters are escaped before
    // it is wrapped.
    return LoopbackHttpServer::Reply(HttpAnswer(OneParameter("<string>" + XmlEscape(json) + "</string>")));
}

// Builds the whole expected request body, line breaks included, because the tests compare it as
// one string. The path is inserted as given, so the caller passes it already in UTF-8 and escaped.
std::string PathCall(const char* method, const std::string& escapedPath) {
    return std::string("<?xml version=\"1.0\"?>\n<methodCall>\n<methodName>") + method +
           "</methodName>\n<params>\n<param>\n<value>\n<string>" + escapedPath +
           "</string>\n</value>\n</param>\n</params>\n</methodCall>\n";
}

// Records the message boxes shown on this thread, answering each with OK.
class RecordedBoxes {
public:
    RecordedBoxes() {
        // The lambda keeps a pointer to this object, so the object must stay in place until the
        // destructor puts the previous answerer back. This is also why copying is deleted.
        m_previous = platform::SetMessageBoxAnswerer([this](const platform::MessageBoxRequest& request) {
            boxes.push_back(request);
            return IDOK;
        });
    }
    ~RecordedBoxes() { platform::SetMessageBoxAnswerer(m_previous); }
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

    std::vector<platform::MessageBoxRequest> boxes;

private:
    platform::MessageBoxAnswerer m_previous;
};

TEST(DovrentLink, AnnouncesItselfAndPollsADownloadUntilAvailable) {
    RecordedBoxes boxes;
    // One answer per request, in this order: the announcement, the download, two status queries
    // and the one made by IsArtifactAvailable. An additional query in between would shift the
    // later answers to the wrong calls.
    LoopbackHttpServer server({LoopbackHttpServer::Reply(HttpAnswer(OneParameter("<int>0</int>"))),
                               Json(R"({"status":2,"msg":""})"), Json(R"({"status":2,"msg":"fetching"})"),
                               Json(R"({"status":1,"msg":""})"), Json(R"({"status":1})")});
    XmlRpcClient client(L"Orvalen", L"127.0.0.1", server.Port(), 1);
    CDovrentLink link(&client);
    const wchar_t* path = L"runs/Größe <1>.trc";

    EXPECT_TRUE(link.AttachDovrent(4711));
    EXPECT_TRUE(link.DownloadArtifact(path));
    // A pending answer counts as an accepted download and raises the count to 1. Another pending
    // answer leaves it there, and the available one brings it back to 0.
    EXPECT_EQ(link.PendingDownloads(), 1);
    EXPECT_EQ(link.GetArtifactStatus(path), CDovrentLink::kPending);
    EXPECT_EQ(link.PendingDownloads(), 1);
    // Answered from the count alone: with one download outstanding it is false, and no server
    // answer is used up.
    EXPECT_FALSE(CDovrentLink::AnyArtifactAvailable(&link));
    EXPECT_EQ(link.GetArtifactStatus(path), CDovrentLink::kAvailable);
    EXPECT_EQ(link.PendingDownloads(), 0);
    EXPECT_TRUE(link.IsArtifactAvailable(path));
    EXPECT_TRUE(CDovrentLink::AnyArtifactAvailable(&link));
    // The second pending answer carried the text "fetching", yet a message that comes with a
    // pending status is not shown.
    EXPECT_TRUE(boxes.boxes.empty());

    // Stops the test if fewer than five requests arrived, since the checks below index up to
    // requests[4].
    ASSERT_TRUE(server.WaitForRequests(5, 5s));
    const std::vector<std::string> requests = server.Requests();
    // The link puts its own process id in as the first parameter; the value handed to
    // AttachDovrent follows as the second.
    EXPECT_EQ(BodyOf(requests[0]), "<?xml version=\"1.0\"?>\n<methodCall>\n<methodName>AttachDovrent</methodName>\n"
                                   "<params>\n<param>\n<value>\n<int>" + std::to_string(::getpid()) +
                                       "</int>\n</value>\n</param>\n<param>\n<value>\n<int>4711</int>\n</value>\n"
                                       "</param>\n</params>\n</methodCall>\n");
    // The path goes as UTF-8, escaped.
    const std::string escaped = "runs/Gr\xC3\xB6\xC3\x9F" "e &lt;1&gt;.trc";
    // The literal above is split after \x9F because the following "e" is a hex digit and would
    // otherwise be read as part of the escape.
    EXPECT_EQ(BodyOf(requests[1]), PathCall("DownloadArtifact", escaped));
    for (std::size_t i = 2; i < 5; ++i)
        EXPECT_EQ(BodyOf(requests[i]), PathCall("GetArtifactStatus", escaped)) << i;
}

TEST(DovrentLink, ReadsStatusAndMessageOnlyFromUsableAnswers) {
    // Nesting this deep could exhaust the stack of a parser that recurses without a limit; the
    // expected result is a plain -1.
    std::string deep(100000, '[');
    struct Case {
        const char* name;
        XmlRpcResult result;
        int status;
        std::wstring message;
    };
    const auto ok = [](std::string json) { return XmlRpcResult{true, XmlRpcValue(std::move(json))}; };
    // A usable answer is a successful call whose string holds a JSON object with an integer status
    // that fits 32 bits; all else gives -1 and an empty message. 4294967298 is 2^32 + 2, so
    // cutting it to 32 bits would turn it into 2, the pending status. The failed call carries a
    // well-formed status text to show that the success flag decides first.
    const Case cases[] = {
        {"pending", ok(R"({"status":2,"msg":"wait"})"), 2, L"wait"},
        {"failure with UTF-8 text", ok("{\"msg\":\"nicht gefunden: \xC3\xA4 %s\",\"status\":7}"), 7,
         L"nicht gefunden: \u00E4 %s"},
        {"no message", ok(R"({"status":1})"), 1, L""},
        {"message not a string", ok(R"({"status":3,"msg":5})"), 3, L""},
        {"invalid JSON", ok(R"({"status":2,"msg":"x")"), -1, L""},
        {"status as text", ok(R"({"status":"2","msg":"x"})"), -1, L""},
        {"status with a fraction", ok(R"({"status":2.5,"msg":"x"})"), -1, L""},
        {"status beyond 32 bits", ok(R"({"status":4294967298,"msg":"x"})"), -1, L""},
        {"not an object", ok(R"([2,"x"])"), -1, L""},
        {"deeply nested JSON", ok(deep), -1, L""},
        {"failed call with a fault text", XmlRpcResult{false, XmlRpcValue(std::string(R"({"status":2})"))}, -1, L""},
        {"integer answer", XmlRpcResult{true, XmlRpcValue(2)}, -1, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts non-empty to show that ParseResult overwrites the text even when the answer has
        // no usable message.
        std::wstring message = L"left over";
        EXPECT_EQ(CDovrentLink::ParseResult(c.result, &message), c.status);
        EXPECT_EQ(message, c.message);
        // The message pointer is optional, and leaving it out does not change the status.
        EXPECT_EQ(CDovrentLink::ParseResult(c.result), c.status);
    }
}

TEST(DovrentLink, ShowsTheSiblingsMessageAsItStands) {
    RecordedBoxes boxes;
    LoopbackHttpServer server({Json(R"({"status":5,"msg":"No server %s %n"})"), Json(R"({"status":"x","msg":"y"})"),
                               Json(R"({"status":-3,"msg":"download failed"})"), Json("not json")});
    XmlRpcClient client(L"Orvalen", L"127.0.0.1", server.Port(), 0);
    CDovrentLink link(&client);

    EXPECT_FALSE(link.DownloadArtifact(L"a.trc"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, L"No server %s %n");
    // The masks single out the button and icon bits, so other style flags do not matter. A refused
    // download shows no icon, while a failed status query below shows the error icon.
    EXPECT_EQ(boxes.boxes[0].type & (MB_TYPEMASK | MB_ICONMASK), MB_OK);
    EXPECT_FALSE(link.DownloadArtifact(L"a.trc"));  // no usable status: no box
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(link.PendingDownloads(), 0);

    EXPECT_EQ(link.GetArtifactStatus(L"a.trc"), -3);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, L"download failed");
    EXPECT_EQ(boxes.boxes[1].type & (MB_TYPEMASK | MB_ICONMASK), MB_OK | MB_ICONERROR);
    // An answer that is not JSON gives -1 and has no message to show, so the box count stays at 2.
    EXPECT_EQ(link.GetArtifactStatus(L"a.trc"), -1);
    EXPECT_EQ(boxes.boxes.size(), 2u);
    // Both status queries, -3 and -1, took one off the count, while the refused downloads had
    // added nothing: 0 - 2 = -2.
    EXPECT_EQ(link.PendingDownloads(), -2);
}

TEST(DovrentLink, AnAnswererThatThrowsLeavesTheLinkUsable) {
    LoopbackHttpServer server({Json(R"({"status":4,"msg":"gone"})"), Json(R"({"status":2})")});
    XmlRpcClient client(L"Orvalen", L"127.0.0.1", server.Port(), 0);
    CDovrentLink link(&client);
    const platform::MessageBoxAnswerer previous =
        platform::SetMessageBoxAnswerer([](const platform::MessageBoxRequest&) -> int { throw std::runtime_error("x"); });
    // The exception passes through DownloadArtifact to the caller. With EXPECT instead of ASSERT
    // the test goes on after a failure, so the previous answerer is restored in either case.
    EXPECT_THROW(link.DownloadArtifact(L"a.trc"), std::runtime_error);
    platform::SetMessageBoxAnswerer(previous);
    EXPECT_TRUE(link.DownloadArtifact(L"a.trc"));
    // Only the second download is counted; the one that ended in the exception left nothing
    // behind.
    EXPECT_EQ(link.PendingDownloads(), 1);
}

TEST(DovrentLink, WithoutClientOrLinkNothingIsAsked) {
    EXPECT_EQ(GetDovrentLink(), nullptr);
    EXPECT_FALSE(CDovrentLink::AnyArtifactAvailable(nullptr));
    CDovrentLink unconnected(nullptr);
    EXPECT_FALSE(unconnected.AttachDovrent(1));
    EXPECT_FALSE(unconnected.DownloadArtifact(L"a.trc"));
    // Without a client the status is 0, distinct from the -1 of an unusable answer.
    EXPECT_EQ(unconnected.GetArtifactStatus(L"a.trc"), 0);
    EXPECT_FALSE(unconnected.IsArtifactAvailable(L"a.trc"));

    // A link with its queries turned off asks nothing.
    LoopbackHttpServer server({Json(R"({"status":1})")});
    // The server stands ready to answer "available", so the false results below come from the
    // turned-off queries and not from a missing sibling.
    XmlRpcClient client(L"Orvalen", L"127.0.0.1", server.Port(), 0);
    CDovrentLink disabled(&client, false);
    EXPECT_FALSE(disabled.IsArtifactAvailable(L"a.trc"));
    EXPECT_FALSE(CDovrentLink::AnyArtifactAvailable(&disabled));
    // False means that no request arrived within the 100 ms.
    EXPECT_FALSE(server.WaitForRequests(1, 100ms));
}

}  // namespace

}  // namespace dovrent_link_test
