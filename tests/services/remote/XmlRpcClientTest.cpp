// The XML-RPC client against a loopback server the test starts: the exact
// request bytes, answers of every kind (and ones too big, too deep or cut
// off), a session kept from call to call, and hosts off this computer refused.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "services/remote/XmlRpc.h"
#include "tests/import/XmlRpcAnswers.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TimeZoneAndLocale.h"

namespace xml_rpc_client_test {

namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpServer;
using xml_rpc_answers::BodyOf;
using xml_rpc_answers::HttpAnswer;
using xml_rpc_answers::OneParameter;

// Runs XmlRpcClient over real sockets: a test starts a LoopbackHttpServer with the replies it is
// to give, points a client at its port, makes calls and compares the outcome with what is
// expected. The request test reads back the bytes the server recorded, while the response test
// looks only at the success flag and the value. Those two use a new server and client for each
// case; the session test keeps one client for several calls, so its replies are listed in the
// order the calls use them up. In the response table a failed call has the value XmlRpcValue(0),
// unless a fault brought a text.
constexpr char kDeclaration[] = "<?xml version=\"1.0\"?>\n";

// The server has to be running first, because its port goes into the client. The host can be
// replaced so that the refusal test can aim other names at the same live port.
XmlRpcClient ClientOf(const LoopbackHttpServer& server, const wchar_t* host = L"127.0.0.1") {
    return XmlRpcClient(L"Orvalen test", host, server.Port(), 0);
}

TEST(XmlRpcRequest, SendsExactlyTheseBytes) {
    // The user's locale writes a comma; the request must not.
    ScopedNumericLocale german("de_DE.utf8");
    // Without this locale numbers would be written with a point anyway, and the test would prove
    // nothing about the comma.
    if (!german.Available())
        GTEST_SKIP() << "de_DE.utf8 is not installed";
    struct Case {
        const char* name;
        std::string method;
        XmlRpcParams params;
        std::string body;  // after the declaration and the method call's start
    };
    // Parameter strings are escaped but the method name is not: a&b<c> goes out as it stands.
    // Without parameters there is no params element at all, whereas an empty array still writes
    // its array and data tags. Array elements stand on one line each, while a single value has its
    // type on a line of its own. Doubles have six decimals, so -1e6 becomes -1000000.000000. The
    // smallest 32-bit integer is spelled -2147483647 - 1 because 2147483648 itself does not fit a
    // 32-bit int.
    const Case cases[] = {
        {"no parameters", "Ping", {}, "<methodName>Ping</methodName>\n</methodCall>\n"},
        {"special characters",
         "Echo",
         {XmlRpcValue(std::string("\"&'<>x"))},
         "<methodName>Echo</methodName>\n<params>\n<param>\n<value>\n<string>&quot;&amp;&apos;&lt;&gt;x</string>\n"
         "</value>\n</param>\n</params>\n</methodCall>\n"},
        {"method name unescaped", "a&b<c>", {}, "<methodName>a&b<c></methodName>\n</methodCall>\n"},
        {"integers and a double with a point",
         "Sum",
         {XmlRpcValue(-7), XmlRpcValue(1.5)},
         "<methodName>Sum</methodName>\n<params>\n<param>\n<value>\n<int>-7</int>\n</value>\n</param>\n"
         "<param>\n<value>\n<double>1.500000</double>\n</value>\n</param>\n</params>\n</methodCall>\n"},
        {"integer array",
         "A",
         {XmlRpcValue(std::vector<std::int32_t>{1, -2147483647 - 1})},
         "<methodName>A</methodName>\n<params>\n<param>\n<value>\n<array>\n<data>\n<value><int>1</int></value>\n"
         "<value><int>-2147483648</int></value>\n</data>\n</array>\n</value>\n</param>\n</params>\n</methodCall>\n"},
        {"double array",
         "A",
         {XmlRpcValue(std::vector<double>{0.25, -1e6})},
         "<methodName>A</methodName>\n<params>\n<param>\n<value>\n<array>\n<data>\n"
         "<value><double>0.250000</double></value>\n<value><double>-1000000.000000</double></value>\n"
         "</data>\n</array>\n</value>\n</param>\n</params>\n</methodCall>\n"},
        {"string array and an empty array",
         "A",
         {XmlRpcValue(std::vector<std::string>{"a<b", ""}), XmlRpcValue(std::vector<double>{})},
         "<methodName>A</methodName>\n<params>\n<param>\n<value>\n<array>\n<data>\n"
         "<value><string>a&lt;b</string></value>\n<value><string></string></value>\n</data>\n</array>\n</value>\n"
         "</param>\n<param>\n<value>\n<array>\n<data>\n</data>\n</array>\n</value>\n</param>\n</params>\n"
         "</methodCall>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One reply and one server for each case, so the request at index 0 is this case's own.
        LoopbackHttpServer server({LoopbackHttpServer::Reply(HttpAnswer(OneParameter("<int>1</int>")))});
        XmlRpcClient client = ClientOf(server);
        EXPECT_TRUE(client.Call(c.method, c.params).success);
        // An assertion that stops the test, since at(0) below would throw if no request had been
        // recorded.
        ASSERT_TRUE(server.WaitForRequests(1, 5s));
        const std::string request = server.Requests().at(0);
        // The whole body is compared, so a line break too many or too few fails as well.
        EXPECT_EQ(BodyOf(request), kDeclaration + std::string("<methodCall>\n") + c.body);
        // A plain POST to "/" that accepts XML; no content type is claimed.
        EXPECT_TRUE(request.starts_with("POST / HTTP/1.1\r\n")) << request;
        // The line breaks on both sides make sure that the complete header line matches and not a
        // piece of a longer one.
        EXPECT_NE(request.find("\r\nAccept: text/xml\r\n"), std::string::npos);
        EXPECT_EQ(request.find("Content-Type"), std::string::npos);
    }
    // Writing numbers left the process's locale alone.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "de_DE.utf8");
}

// Where the locale is missing this test still checks the whole table; only the comma is then not
// put to the test.
TEST(XmlRpcResponse, ReadsEachKindOfAnswer) {
    // Doubles are read with a point whatever the user's locale.
    ScopedNumericLocale german("de_DE.utf8");
    // The code 4 is not expected in the result: the case below wants only the text, with &lt;x&gt;
    // decoded to <x>.
    const std::string fault =
        "<methodResponse><fault><value><struct>"
        "<member><name>faultCode</name><value><int>4</int></value></member>"
        "<member><name>faultString</name><value><string>No such method: &lt;x&gt;</string></value></member>"
        "</struct></value></fault></methodResponse>";
    // The 100,000 tags of 3 bytes make about 300,000 bytes, far below 1 MiB, so the size that gets
    // the 2 MiB answers refused plays no part in this case.
    std::string deep = kDeclaration + std::string("<methodResponse><params><param><value><string>");
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    // 1,000,000 bytes and not the 1,048,576 of a full mebibyte: the 48,576 bytes between them
    // leave room for the XML around the string.
    const std::string mebibyteString(1000 * 1000, 'x');
    struct Case {
        const char* name;
        // Raw bytes and not just XML, so that a case can shape the framing too. The chunked answer
        // gives its size as hexadecimal 200000, which is 2,097,152 bytes, and has no
        // Content-Length to announce it. The cut answer promises 500 bytes and sends at most 60.
        std::string http;  // the whole HTTP answer
        bool success;
        XmlRpcValue value;
    };
    // A boolean comes back as an integer. 4294967297 is 2^32 + 1, so cutting it to 32 bits would
    // give 1 where the largest integer is wanted. Entities are decoded once, which turns &amp;amp;
    // into &amp;, while &#65; and the unfinished &quot stay as they are. An array is judged by its
    // first element: when that is an array, or there is none, the call succeeds with 0, but an
    // element of another kind after an integer fails the call.
    const Case cases[] = {
        {"byte-order mark", HttpAnswer("\xEF\xBB\xBF" + OneParameter("<string>x</string>")), true,
         XmlRpcValue(std::string("x"))},
        {"boolean 1", HttpAnswer(OneParameter("<boolean>1</boolean>")), true, XmlRpcValue(1)},
        {"i4 with white space and sign", HttpAnswer(OneParameter("<i4> -5x</i4>")), true, XmlRpcValue(-5)},
        {"int beyond 32 bits saturates", HttpAnswer(OneParameter("<int>4294967297</int>")), true,
         XmlRpcValue(2147483647)},
        {"double", HttpAnswer(OneParameter("<double>-2.5e1</double>")), true, XmlRpcValue(-25.0)},
        {"value holding text only", HttpAnswer(OneParameter("42")), true, XmlRpcValue(0)},
        {"unknown type", HttpAnswer(OneParameter("<base64>AA==</base64>")), true, XmlRpcValue(0)},
        {"entities and a numeric reference", HttpAnswer(OneParameter("<string>a&lt;b&gt;&#65;&amp;amp;&quot</string>")),
         true, XmlRpcValue(std::string("a<b>&#65;&amp;&quot"))},
        {"CDATA string", HttpAnswer(OneParameter("<string><![CDATA[<&>]]></string>")), true,
         XmlRpcValue(std::string("<&>"))},
        {"empty string", HttpAnswer(OneParameter("<string/>")), true, XmlRpcValue(std::string())},
        {"fault with code and text", HttpAnswer(fault), false, XmlRpcValue(std::string("No such method: <x>"))},
        {"fault without text", HttpAnswer("<methodResponse><fault><value><struct/></value></fault></methodResponse>"),
         false, XmlRpcValue(0)},
        {"zero parameters", HttpAnswer("<methodResponse><params></params></methodResponse>"), false, XmlRpcValue(0)},
        {"two parameters",
         HttpAnswer("<methodResponse><params><param><value><int>1</int></value></param>"
                    "<param><value><int>2</int></value></param></params></methodResponse>"),
         false, XmlRpcValue(0)},
        {"integer array",
         HttpAnswer(OneParameter("<array><data>\n<value><int>3</int></value>\n<value><i4>-4</i4></value>\n</data></array>")),
         true, XmlRpcValue(std::vector<std::int32_t>{3, -4})},
        {"double array",
         HttpAnswer(OneParameter("<array><data><value><double>0.5</double></value>"
                                 "<value><double>1e3</double></value></data></array>")),
         true, XmlRpcValue(std::vector<double>{0.5, 1000.0})},
        {"string array",
         HttpAnswer(OneParameter("<array><data><value><string>a&amp;b</string></value>"
                                 "<value><string/></value></data></array>")),
         true, XmlRpcValue(std::vector<std::string>{"a&b", ""})},
        {"array without elements", HttpAnswer(OneParameter("<array><data/></array>")), true, XmlRpcValue(0)},
        {"mixed array",
         HttpAnswer(OneParameter("<array><data><value><int>1</int></value>"
                                 "<value><string>2</string></value></data></array>")),
         false, XmlRpcValue(0)},
        {"array inside an array",
         HttpAnswer(OneParameter("<array><data><value><array><data><value><int>1</int></value></data></array>"
                                 "</value></data></array>")),
         true, XmlRpcValue(0)},
        {"array after an integer",
         HttpAnswer(OneParameter("<array><data><value><int>1</int></value><value><array><data/></array></value>"
                                 "</data></array>")),
         false, XmlRpcValue(0)},
        {"empty int", HttpAnswer(OneParameter("<int></int>")), false, XmlRpcValue(0)},
        {"empty double", HttpAnswer(OneParameter("<double/>")), false, XmlRpcValue(0)},
        {"not XML", HttpAnswer("methodResponse"), false, XmlRpcValue(0)},
        {"unclosed XML", HttpAnswer("<methodResponse><params>"), false, XmlRpcValue(0)},
        {"another root", HttpAnswer("<methodCall/>"), false, XmlRpcValue(0)},
        {"empty answer", HttpAnswer(""), false, XmlRpcValue(0)},
        {"100,000 nested elements", HttpAnswer(deep), false, XmlRpcValue(0)},
        {"a string just under 1 MiB", HttpAnswer(OneParameter("<string>" + mebibyteString + "</string>")), true,
         XmlRpcValue(mebibyteString)},
        {"2 MiB", HttpAnswer(OneParameter("<string>" + std::string(2 * 1024 * 1024, 'y') + "</string>")), false,
         XmlRpcValue(0)},
        {"2 MiB in chunks",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n200000\r\n" + std::string(0x200000, '<') +
             "\r\n0\r\n\r\n",
         false, XmlRpcValue(0)},
        {"cut mid-answer",
         "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n" + OneParameter("<int>7</int>").substr(0, 60), false,
         XmlRpcValue(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A server and a client for each case keep a cut or refused answer from disturbing the
        // next one.
        LoopbackHttpServer server({LoopbackHttpServer::Reply(c.http)});
        XmlRpcClient client = ClientOf(server);
        const XmlRpcResult result = client.Call("M", {});
        EXPECT_EQ(result.success, c.success);
        // The index in the message tells a value of the wrong kind from one of the right kind with
        // other contents.
        EXPECT_TRUE(result.value == c.value) << "kind " << result.value.index();
    }
}

TEST(XmlRpcSession, DroppedConnectionFailsOneCallAndTheNextCallsGoThrough) {
    // The first connection closes without an answer; the session stays usable.
    LoopbackHttpServer server({LoopbackHttpServer::Reply(""),
                               LoopbackHttpServer::Reply(HttpAnswer(OneParameter("<int>1</int>"))),
                               LoopbackHttpServer::Reply(HttpAnswer(OneParameter("<int>2</int>")))});
    XmlRpcClient client(L"Orvalen test", L"localhost", server.Port(), 1);
    const XmlRpcResult dropped = client.Call("M", {});
    // A hidden second attempt would have used up the next reply and reported success with the
    // value 1 here.
    EXPECT_FALSE(dropped.success);
    EXPECT_TRUE(dropped.value == XmlRpcValue(0));
    // The replies differ, so an answer that reached the wrong call would show.
    for (std::int32_t expected : {1, 2}) {
        const XmlRpcResult result = client.Call("M", {XmlRpcValue(expected)});
        EXPECT_TRUE(result.success);
        EXPECT_TRUE(result.value == XmlRpcValue(expected));
    }
    // The dropped call counts among the three, so a fourth request would be a repeat.
    ASSERT_TRUE(server.WaitForRequests(3, 5s));
    // A failed read is not sent again: the sibling may have acted on it.
    EXPECT_EQ(server.Requests().size(), 3u);
}

// A port on 127.0.0.1 where nothing listens any more.
std::uint16_t PortWithoutListener() {
    // The port number is read before the server is destroyed on return, so the number outlives the
    // listener.
    LoopbackHttpServer server({});
    return server.Port();
}

TEST(XmlRpcSession, EveryAttemptThatCannotConnectFails) {
    // Post and Call are both tried on the same client, so the call also has to cope with the
    // failure before it.
    XmlRpcClient client(L"Orvalen test", L"127.0.0.1", PortWithoutListener(), 2);
    EXPECT_FALSE(client.Post("<methodCall/>"));
    const XmlRpcResult result = client.Call("M", {});
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.value == XmlRpcValue(0));
}

TEST(XmlRpcSession, HostsOffThisComputerAreRefusedWithoutSendingAnything) {
    for (const wchar_t* host : {L"127.0.0.1", L"127.1.2.3", L"::1", L"localhost", L"LocalHost"})
        EXPECT_TRUE(XmlRpcClient::IsLoopbackHost(host)) << host;
    // 0.0.0.0 reaches this computer's server on Linux, yet it is no loopback
    // address a person would recognise; the rest name other computers.
    const wchar_t* refused[] = {L"0.0.0.0",        L"192.0.2.1",  L"example.com", L"127.0.0.1.example.com",
                                L"::ffff:127.0.0.1", L"2130706433", L"127.1",      L"localhost.example.com",
                                L"",               L"[::1]",      L"::2"};
    // A good reply is ready, so a client that did connect would succeed and fail the test.
    LoopbackHttpServer server({LoopbackHttpServer::Reply(HttpAnswer(OneParameter("<int>1</int>")))});
    for (const wchar_t* host : refused) {
        // Copies each wide character into a char, which keeps the text intact because these hosts
        // are plain ASCII.
        SCOPED_TRACE(testing::Message() << "host " << std::string(host, host + std::wcslen(host)));
        EXPECT_FALSE(XmlRpcClient::IsLoopbackHost(host));
        XmlRpcClient client = ClientOf(server, host);
        EXPECT_FALSE(client.Call("M", {}).success);
    }
    // One wait after the loop covers all the hosts, and gives a late request 200 ms to show up.
    EXPECT_FALSE(server.WaitForRequests(1, 200ms));
    EXPECT_EQ(server.BytesSent(), 0u);
}

}  // namespace

}  // namespace xml_rpc_client_test
