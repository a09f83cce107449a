/*
 * Checks the reply faults a simulator can be ordered to inject, and the text forms that
 * ParseFaultOrder accepts or rejects. The fixture tests start the demo system and order one or
 * more faults. They then talk to the system through the test client and compare what arrives with
 * the reply that would come without the fault. The traffic log shows which requests were heard and
 * which replies went out. The parser tests run tables of good and bad fault texts and check every
 * parsed field, as well as the wording of each error.
 */
#include "sim/test_client.h"

namespace {

using FaultsTest = SimulatorTest;

// A ping to address 5 and the reply it gets: the address byte, then function 0x41 answered by
// 0x42, as Simulator::Answer builds it.
const Body Ping = Hex("05 41");
const Body PingReply = Hex("05 42");

TEST_F(FaultsTest, RepliesAreDroppedAsOrderedWhileTheRequestsAreStillCarriedOut) {
  StartDemo();
  // With after 1 and count 2, the first reply goes through and the next two are dropped.
  simulator->OrderFault({.kind = FaultKind::DropReply, .after = 1, .count = 2});
  EXPECT_EQ(client.Call(Ping), PingReply);
  EXPECT_EQ(client.Call(Ping), std::nullopt);
  // A procedure call whose reply is the second dropped one; the call is still carried out, as the
  // next check shows.
  EXPECT_EQ(client.Call(Hex("05 45 10 30 00 01 C2 00")), std::nullopt);
  EXPECT_EQ(simulator->Unit(5)->listening.baud, 115200u) << "the unit changed speed all the same";
  // The client has to follow the unit to its new speed before the third reply can be heard.
  client.SetSpeed(115200);
  EXPECT_EQ(client.Call(Ping), PingReply);
  // All four requests were heard, although only two of their replies went out.
  EXPECT_EQ(simulator->Traffic().Of(TrafficKind::Received).size(), 4u);
  // The framed ping reply, once for the first call and once for the last, as logged by Deliver.
  EXPECT_EQ(simulator->Traffic().Of(TrafficKind::Sent),
            (std::vector<std::string>{"05 42 82 D1", "05 42 82 D1"}));
}

TEST_F(FaultsTest, StrayBytesComeJustBeforeOneReply) {
  StartDemo();
  simulator->OrderFault({.kind = FaultKind::StrayBytes, .after = 1, .bytes = 2});
  EXPECT_EQ(client.Call(Ping), PingReply);
  // A raw Send and Receive, so the stray bytes show up exactly as they come on the line, in front
  // of the frame.
  client.Send(TestClient::Framed(Ping));
  Body expected = Hex("00 00");
  Body framed = TestClient::Framed(PingReply);
  expected.insert(expected.end(), framed.begin(), framed.end());
  EXPECT_EQ(client.Receive(), expected);
  // The stray-bytes fault covers one reply only, so the next call is answered normally.
  EXPECT_EQ(client.Call(Ping), PingReply);
}

TEST_F(FaultsTest, ACorruptedReplyHasItsMiddleByteInverted) {
  StartDemo();
  // With the defaults, the very first reply is the corrupted one.
  simulator->OrderFault({.kind = FaultKind::CorruptReply});
  client.Send(TestClient::Framed(Ping));
  Body expected = TestClient::Framed(PingReply);
  // The framed ping reply is the four bytes 05 42 82 D1, so index 2 turns 0x82 into 0x7D.
  expected[2] ^= 0xFF;
  EXPECT_EQ(client.Receive(), expected);
  EXPECT_EQ(client.Call(Ping), PingReply);
}

TEST_F(FaultsTest, ALateReplyHoldsUpTheRepliesBehindIt) {
  StartDemo();
  // The first reply is on time, and the second is held for 600 ms.
  simulator->OrderFault({.kind = FaultKind::LateReply, .after = 1, .milliseconds = 600});
  EXPECT_EQ(client.Call(Ping), PingReply);
  client.Send(TestClient::Framed(Ping));
  EXPECT_TRUE(client.Receive(300).empty()) << "the second reply is still held";
  // Unit 9's reply is ready long before 600 ms, but the held line keeps it waiting behind the late
  // reply.
  client.Send(TestClient::Framed(Hex("09 41")));
  Body expected = TestClient::Framed(PingReply);
  Body behind = TestClient::Framed(Hex("09 42"));
  expected.insert(expected.end(), behind.begin(), behind.end());
  // 300 ms plus 400 ms of waiting passes the 600 ms delay, so both replies arrive, in the order
  // they were asked for.
  EXPECT_EQ(client.Receive(400), expected) << "the late reply first, then the one that waited behind it";
}

TEST_F(FaultsTest, AMutedUnitStopsAnsweringButItsBootLoaderStillAnswersAfterAPowerCycle) {
  StartDemo();
  // After two replies, unit 5 stops answering.
  simulator->OrderFault({.kind = FaultKind::Mute, .after = 2});
  EXPECT_EQ(client.Call(Ping), PingReply);
  EXPECT_EQ(client.Call(Hex("09 41")), Hex("09 42"));
  EXPECT_EQ(client.Call(Ping), std::nullopt);
  // Unit 9 is reached through unit 5, so muting unit 5 cuts it off as well.
  EXPECT_EQ(client.Call(Hex("09 41")), std::nullopt) << "a muted unit passes nothing on";
  // Without the boot button, the restart goes through the boot loader window on its way to the
  // software.
  simulator->PowerCycle(5);
  client.Wait(1500);
  client.SetSpeed(9600);
  // The mute is checked only while the local unit runs its software, so this request at 9600 gets
  // its answer.
  EXPECT_EQ(client.Call(Hex("01 45 10 12")), Hex("01 45 10 12 62"));
}

TEST_F(FaultsTest, AFaultForOneUnitLeavesTheOthersAlone) {
  StartDemo();
  simulator->OrderFault({.kind = FaultKind::Mute, .unit = 2});
  // A count of 0 drops every reply from unit 9, and the next two calls show that it lasts.
  simulator->OrderFault({.kind = FaultKind::DropReply, .count = 0, .unit = 9});
  EXPECT_EQ(client.Call(Hex("02 41")), std::nullopt);
  EXPECT_EQ(client.Call(Hex("09 41")), std::nullopt);
  EXPECT_EQ(client.Call(Hex("09 41")), std::nullopt);
  // Unit 5 itself has no fault and answers as usual.
  EXPECT_EQ(client.Call(Ping), PingReply);
  // ClearFaults removes both orders at once, so unit 2 answers again.
  simulator->ClearFaults();
  EXPECT_EQ(client.Call(Hex("02 41")), Hex("02 42"));
}

TEST_F(FaultsTest, TheLinkVanishesInsteadOfTheOrderedReply) {
  StartDemo();
  // Instead of the second reply, the pseudo-terminal closes.
  simulator->OrderFault({.kind = FaultKind::Vanish, .after = 1});
  EXPECT_EQ(client.Call(Ping), PingReply);
  client.Send(TestClient::Framed(Ping));
  client.Wait(100);
  uint8_t byte;
  // Once the line has vanished, a read on the tool's end fails.
  EXPECT_EQ(line.Tool().Read(&byte, 1), -1);
}

// When no argument is given, the table shows the defaults: after 0, count 1, bytes 1 and speed 0.
TEST(FaultOrderTest, CommandLineFormsAndTheirMistakes) {
  const struct {
    const char* text;
    FaultKind kind;
    int after, count, bytes;
    uint32_t speed;
  } good[] = {
      {"drop", FaultKind::DropReply, 0, 1, 1, 0},          {"drop:3@2", FaultKind::DropReply, 2, 3, 1, 0},
      {"corrupt:0", FaultKind::CorruptReply, 0, 0, 1, 0},  {"stray:4@1", FaultKind::StrayBytes, 1, 1, 4, 0},
      {"mute:921600@5", FaultKind::Mute, 5, 1, 1, 921600}, {"vanish@10", FaultKind::Vanish, 10, 1, 1, 0},
      {"refuse:2@3", FaultKind::RefuseWrite, 3, 2, 1, 0},  {"swap:0", FaultKind::SwapReads, 0, 0, 1, 0},
      {"flash@4", FaultKind::FlashFailure, 4, 1, 1, 0},    {"late:600@7", FaultKind::LateReply, 7, 1, 1, 0},
  };
  for (const auto& test : good) {
    FaultOrder order;
    std::string error;
    ASSERT_TRUE(ParseFaultOrder(test.text, order, error)) << test.text << ": " << error;
    EXPECT_EQ(order.kind, test.kind) << test.text;
    EXPECT_EQ(order.after, test.after) << test.text;
    EXPECT_EQ(order.count, test.count) << test.text;
    EXPECT_EQ(order.bytes, test.bytes) << test.text;
    EXPECT_EQ(order.speed, test.speed) << test.text;
  }
  // The bad forms include an empty text, an unknown kind, bad numbers, an empty @, an out-of-range
  // byte count or result, an argument on vanish, a missing or out-of-range delay for late, and
  // trailing junk after @.
  for (const char* bad :
       {"", "explode", "drop:x", "drop:-1", "drop@", "stray:0", "stray:300", "vanish:3", "mute@1x", "flash:0",
        "flash:256", "refuse:y", "late", "late:0", "late:60001"}) {
    FaultOrder order;
    std::string error;
    EXPECT_FALSE(ParseFaultOrder(bad, order, error)) << bad;
    // Every error quotes the whole text in the form fault '<text>'.
    EXPECT_NE(error.find(std::string("fault '") + bad + "'"), std::string::npos) << error;
  }
  FaultOrder flash;
  std::string error;
  ASSERT_TRUE(ParseFaultOrder("flash:33", flash, error)) << error;
  EXPECT_EQ(flash.result, 33);
  // The same order object is reused here, so the result goes back to 1 and is not kept at 33.
  ASSERT_TRUE(ParseFaultOrder("flash", flash, error)) << error;
  EXPECT_EQ(flash.result, 1);
}

// The address is taken in decimal or hex, so 24576 is the same as 0x6000, and the result defaults
// to 1.
TEST(FaultOrderTest, FlashFailureForms) {
  const struct {
    const char* text;
    uint32_t address;
    uint8_t result;
    int after;
  } good[] = {
      {"flashfail:0x6000", 0x6000, 1, 0},
      {"flashfail:24576:0x81", 0x6000, 0x81, 0},
      {"flashfail:0x1A006000:255@3", 0x1A006000, 255, 3},
  };
  for (const auto& test : good) {
    FaultOrder order;
    std::string error;
    ASSERT_TRUE(ParseFaultOrder(test.text, order, error)) << test.text << ": " << error;
    EXPECT_EQ(order.kind, FaultKind::FlashFail) << test.text;
    EXPECT_EQ(order.address, test.address) << test.text;
    EXPECT_EQ(order.result, test.result) << test.text;
    EXPECT_EQ(order.after, test.after) << test.text;
  }
  // These are rejected: a missing or empty address, a bare 0x, trailing characters, a result of 0
  // or 256, an address past 32 bits, and a third field.
  for (const char* bad : {"flashfail", "flashfail:", "flashfail:0x", "flashfail:6000x", "flashfail:0x6000:0",
                          "flashfail:0x6000:256", "flashfail:0x100000000", "flashfail:1:2:3"}) {
    FaultOrder order;
    std::string error;
    EXPECT_FALSE(ParseFaultOrder(bad, order, error)) << bad;
    EXPECT_NE(error.find(std::string("fault '") + bad + "'"), std::string::npos) << error;
  }
}

// A file whose reads go unanswered: its number in decimal or hex, and nothing else.
TEST(FaultOrderTest, SilentFileForms) {
  for (auto [text, file] : {std::pair{"silentfile:0x0200", 0x0200}, std::pair{"silentfile:305@4", 305}}) {
    FaultOrder order;
    std::string error;
    ASSERT_TRUE(ParseFaultOrder(text, order, error)) << text << ": " << error;
    EXPECT_EQ(order.kind, FaultKind::SilentFile) << text;
    EXPECT_EQ(order.file, file) << text;
  }
  // A file number must fit 16 bits and must be the only argument.
  for (const char* bad : {"silentfile", "silentfile:", "silentfile:0x10000", "silentfile:2x", "silentfile:1:2"}) {
    FaultOrder order;
    std::string error;
    EXPECT_FALSE(ParseFaultOrder(bad, order, error)) << bad;
    EXPECT_NE(error.find(std::string("fault '") + bad + "'"), std::string::npos) << error;
  }
}

}  // namespace
