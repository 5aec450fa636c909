// The API on virtual time against the in-process switcher: each request is
// answered once, with the outcome the switcher gave and the status that
// stands for it, and the service's rules hold before anything is sent.

#include "service/api_service.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "api_requests.h"
#include "platform/virtual_loop.h"
#include "sim/in_process_links.h"
#include "sim/switcher_model.h"
#include "support/sim_connect.h"

namespace torvane::service {
namespace {

using nlohmann::json;

struct Rig {
    explicit Rig(AccessRules access = {}, std::size_t queueLimit = 4) {
        links.AddSwitcher(model);
        dlg = &app.InitInstance(nullptr);
        ops.emplace(app, loop);
        commands.emplace(
            *ops, [this] { return dlg->SerialOpen(); }, queueLimit);
        WebFiles web;
        web["/"] = {"text/html", "<!doctype html>"};
        web[kOpenApiPath] = {"application/json", "{}"};
        api.emplace(*commands, web, access);
    }

    bool Connect() { return torvane::test::ConnectToSimSwitcher(*ops, loop); }

    HttpRequest Request(const std::string& method, const std::string& path,
                        const std::string& body = "") {
        return test::LoopbackRequest(method, path, body);
    }

    // Sends `request` without waiting; the answer lands in the slot returned.
    std::shared_ptr<std::optional<HttpResponse>> Send(const HttpRequest& request) {
        auto slot = std::make_shared<std::optional<HttpResponse>>();
        api->Handle(request, [slot](HttpResponse r) {
            EXPECT_FALSE(slot->has_value()) << "answered twice";
            *slot = std::move(r);
        });
        return slot;
    }

    HttpResponse Wait(const std::shared_ptr<std::optional<HttpResponse>>& slot) {
        for (int ms = 0; !slot->has_value() && ms < 5 * 60 * 1000; ms += 10) loop.Advance(10);
        EXPECT_TRUE(slot->has_value());
        return slot->value_or(HttpResponse{});
    }

    HttpResponse Call(const HttpRequest& request) { return Wait(Send(request)); }
    HttpResponse Call(const std::string& method, const std::string& path,
                      const std::string& body = "") {
        return Call(Request(method, path, body));
    }

    VirtualLoop loop;
    sim::SwitcherModel model{loop};
    sim::SimLinkFactory links{loop};
    CTorvaneApp app{loop, links};
    CTorvaneDlg* dlg = nullptr;
    std::optional<Operations> ops;
    std::optional<SwitcherCommands> commands;
    std::optional<ApiService> api;
};

json Body(const HttpResponse& r) { return json::parse(r.body, nullptr, false); }
std::string Kind(const HttpResponse& r) { return Body(r)["error"]["kind"].get<std::string>(); }

TEST(ApiService, ARouteIsConfirmedByTheSwitcher) {
    Rig rig;
    ASSERT_TRUE(rig.Connect());
    const HttpResponse routed = rig.Call("POST", "/api/route", R"({"output":"B","input":3})");
    EXPECT_EQ(routed.status, 200) << routed.body;
    EXPECT_EQ(rig.model.State().routing[1], 3);
    const json matrix = Body(rig.Call("GET", "/api/matrix"));
    EXPECT_EQ(matrix["outputs"][1]["input"], 3);
    EXPECT_EQ(matrix["outputs"][1]["output"], "B");
}

TEST(ApiService, ReadsAndChangesAnswerWithWhatTheSwitcherConfirmed) {
    Rig rig;
    ASSERT_TRUE(rig.Connect());
    EXPECT_EQ(Body(rig.Call("POST", "/api/beep", R"({"on":false})"))["on"], false);
    EXPECT_FALSE(rig.model.State().beepOn);
    const json status = Body(rig.Call("GET", "/api/status"));
    EXPECT_EQ(status["power"], true);
    EXPECT_EQ(status["beep"], false);
    EXPECT_EQ(status["inputs"][0]["connected"], true);
    const json arc = Body(rig.Call("POST", "/api/arc", R"({"output":"C","on":"on"})"));
    EXPECT_EQ(arc["output"], "C");
    EXPECT_TRUE(rig.model.State().arcOn[2]);
    const json edid = Body(rig.Call("POST", "/api/edid/preset", R"({"preset":2,"input":1})"));
    EXPECT_EQ(edid["ok"], true);
    EXPECT_EQ(edid["inputs"].size(), 8u);
    const json info = Body(rig.Call("POST", "/api/text", R"({"text":"Hall A"})"));
    EXPECT_EQ(info["text"].get<std::string>().rfind("Hall A", 0), 0u);
}

TEST(ApiService, FailuresHaveTheirStatus) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> before;
        std::function<void(Rig&)> during;
        const char* path;
        const char* body;
        int status;
        const char* kind;
    } cases[] = {
        {"switcher acknowledges another output",
         [](Rig& r) {
             r.model.Faults().replacedAnswers.push_back(
                 {{0x10, 0x01},
                  {0xA5, 0x5B, 0x10, 0x01, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x0F}});
         },
         nullptr, "/api/arc", R"({"output":"A","on":true})", 409, "refused"},
        {"switcher silent", [](Rig& r) { r.model.Faults().silent = true; }, nullptr, "/api/status",
         "", 504, "timed-out"},
        {"switcher silent as the Matrix page is entered",
         [](Rig& r) { r.model.Faults().silent = true; }, nullptr, "/api/route",
         R"({"output":"B","input":3})", 504, "timed-out"},
        {"line cut mid-command", nullptr, [](Rig& r) { r.links.UnplugSerial(); }, "/api/status", "",
         503, "link-lost"},
        {"link down before", [](Rig& r) { r.links.UnplugSerial(); }, nullptr, "/api/status", "",
         503, "link-down"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(rig.Connect());
        if (c.before) c.before(rig);
        rig.loop.Advance(10);
        const std::string method = std::string(c.body).empty() ? "GET" : "POST";
        auto slot = rig.Send(rig.Request(method, c.path, c.body));
        if (c.during) c.during(rig);
        const HttpResponse r = rig.Wait(slot);
        EXPECT_EQ(r.status, c.status) << r.body;
        EXPECT_EQ(Kind(r), c.kind) << r.body;
    }
}

TEST(ApiService, AFullQueueAsksToComeBackAndTheRestStillComplete) {
    Rig rig({}, 2);
    ASSERT_TRUE(rig.Connect());
    auto first = rig.Send(rig.Request("POST", "/api/route", R"({"output":"A","input":2})"));
    auto second = rig.Send(rig.Request("POST", "/api/route", R"({"output":"A","input":3})"));
    auto third = rig.Send(rig.Request("POST", "/api/route", R"({"output":"A","input":4})"));
    ASSERT_TRUE(third->has_value());
    EXPECT_EQ((*third)->status, 503);
    EXPECT_EQ(Kind(**third), "busy");
    EXPECT_EQ((*third)->headers, (decltype((*third)->headers){{"Retry-After", "1"}}));
    EXPECT_EQ(rig.Wait(first).status, 200);
    EXPECT_EQ(rig.Wait(second).status, 200);
    EXPECT_EQ(rig.model.State().routing[0], 3);
}

TEST(ApiService, ChangesNeedTheTokenBeyondLoopbackAndNeverComeFromAnotherOrigin) {
    Rig rig({true, "0123456789abcdef0123"});
    ASSERT_TRUE(rig.Connect());
    HttpRequest request = rig.Request("POST", "/api/beep", R"({"on":false})");
    request.headers["host"] = "192.0.2.7:8080";
    const HttpResponse without = rig.Call(request);
    EXPECT_EQ(without.status, 401);
    request.headers["authorization"] = "Bearer 0123456789abcdef0124";
    EXPECT_EQ(rig.Call(request).status, 401);
    EXPECT_TRUE(rig.model.State().beepOn);
    request.headers["authorization"] = "Bearer 0123456789abcdef0123";
    request.headers["origin"] = "http://attacker.example";
    EXPECT_EQ(rig.Call(request).status, 403);
    request.headers["origin"] = "http://192.0.2.7:8080";
    EXPECT_EQ(rig.Call(request).status, 200);
    EXPECT_FALSE(rig.model.State().beepOn);
    // Reads need no token.
    HttpRequest read = rig.Request("GET", "/api/health");
    read.headers["host"] = "192.0.2.7:8080";
    EXPECT_EQ(rig.Call(read).status, 200);
}

TEST(ApiService, OnLoopbackOnlyLoopbackNamesAreAnswered) {
    Rig rig;
    HttpRequest rebound = rig.Request("GET", "/api/health");
    rebound.headers["host"] = "attacker.example:8080";
    EXPECT_EQ(rig.Call(rebound).status, 403);
    for (const char* host : {"localhost:8080", "127.0.0.1", "[::1]:8080"}) {
        rebound.headers["host"] = host;
        EXPECT_EQ(rig.Call(rebound).status, 200) << host;
    }
}

TEST(ApiService, OnlyThePagesOwnFilesAreServed) {
    Rig rig;
    EXPECT_EQ(rig.Call("GET", "/").body, "<!doctype html>");
    for (const char* path : {"/../../etc/passwd", "/etc/passwd", "/index.htm", "/api"})
        EXPECT_EQ(rig.Call("GET", path).status, 404) << path;
}

}  // namespace
}  // namespace torvane::service
