// SPDX-License-Identifier: GPL-3.0-or-later
// What local hashing costs per logon, beside the BNLS round trips it replaces.
// Each Local* benchmark does one logon's hashing for a product; its Bnls*
// baseline sends requests of the sizes the component sends to BNLS for the same
// logon and waits for replies of the sizes BNLS returns, one after another, over
// a loopback TCP connection to an echo server in this process. A real BNLS
// server adds its own work and the network's latency on top of that.

#include "hashing/cdkey_block.h"
#include "hashing/nls_srp.h"
#include "hashing/password_hash.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Request and reply sizes of the BNLS messages, header included.
struct Exchange {
  int request;
  int reply;
};
constexpr Exchange kKeyHash13{3 + 4 + 14, 3 + 4 + 4 + 36};                                  // 0x01, a 13-digit key
constexpr Exchange kKeyHash26{3 + 4 + 27, 3 + 4 + 4 + 36};                                  // 0x01, a 26-character key
constexpr Exchange kTwoKeyHashes{3 + 4 + 1 + 4 + 4 + 17 + 17, 3 + 4 + 1 + 1 + 4 + 2 * 40};  // 0x0C
constexpr Exchange kPasswordHash{3 + 4 + 4 + 8, 3 + 20};                                    // 0x0B, an 8-byte password
constexpr Exchange kComposedHash{3 + 4 + 4 + 28, 3 + 20};  // 0x0B, tokens and first hash
constexpr Exchange kLogonChallenge{3 + 8 + 9, 3 + 32};     // 0x02
constexpr Exchange kLogonProof{3 + 64, 3 + 20};            // 0x03
constexpr Exchange kAccountCreation{3 + 8 + 9, 3 + 64};    // 0x04

bool readExactly(int fd, char* into, int size) {
  for (int got = 0; got < size;) {
    const ssize_t n = ::recv(fd, into + got, static_cast<size_t>(size - got), 0);
    if (n <= 0) return false;
    got += static_cast<int>(n);
  }
  return true;
}

bool writeAll(int fd, const char* from, int size) {
  for (int sent = 0; sent < size;) {
    const ssize_t n = ::send(fd, from + sent, static_cast<size_t>(size - sent), MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<int>(n);
  }
  return true;
}

void noDelay(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// A BNLS-shaped echo server on 127.0.0.1 and a connected client. A request is
// a BNLS frame whose body starts with the size of the reply wanted; the server
// answers with a frame of that size. The server stops when the client closes.
class LoopbackBnls {
public:
  LoopbackBnls() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      std::abort();
    m_server = std::thread([listener] {
      const int peer = ::accept(listener, nullptr, nullptr);
      ::close(listener);
      if (peer < 0) return;
      noDelay(peer);
      std::vector<char> buffer(0x10000);
      for (;;) {
        if (!readExactly(peer, buffer.data(), 5)) break;
        const int requestSize = static_cast<quint8>(buffer[0]) | static_cast<quint8>(buffer[1]) << 8;
        const int replySize = static_cast<quint8>(buffer[3]) | static_cast<quint8>(buffer[4]) << 8;
        if (requestSize < 5 || !readExactly(peer, buffer.data() + 5, requestSize - 5)) break;
        buffer[0] = static_cast<char>(replySize & 0xFF);
        buffer[1] = static_cast<char>(replySize >> 8);
        if (!writeAll(peer, buffer.data(), replySize)) break;
      }
      ::close(peer);
    });
    m_client = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_client < 0 || ::connect(m_client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
    noDelay(m_client);
  }

  ~LoopbackBnls() {
    ::close(m_client);
    m_server.join();
  }

  void roundTrip(Exchange exchange) {
    char* frame = m_buffer.data();
    std::memset(frame, 0, static_cast<size_t>(exchange.request));
    frame[0] = static_cast<char>(exchange.request & 0xFF);
    frame[1] = static_cast<char>(exchange.request >> 8);
    frame[3] = static_cast<char>(exchange.reply & 0xFF);
    frame[4] = static_cast<char>(exchange.reply >> 8);
    if (!writeAll(m_client, frame, exchange.request) || !readExactly(m_client, frame, exchange.reply)) std::abort();
  }

private:
  std::thread m_server;
  int m_client = -1;
  std::vector<char> m_buffer = std::vector<char>(0x10000);
};

const QByteArray kStarcraftKey = "2068442038415";
const QByteArray kDiabloKey = "4X2EV76JN6KKHNMC";
const QByteArray kExpansionKey = "ZMCHH9C4T72MKPPC";
const QByteArray kWarcraftKey = "HTGVXRBFBDWVMB9BB9YDK4JYF6";
const QByteArray kServerValues = QByteArray::fromHex(
    "6faeb29e10837d1f3930e21d70aa5bb017b8c86016a772f87f47548572ad8806"
    "89117fa8d7f66fb948945d2f698229f5e713131df84b99ba8d9686aabb261918");
constexpr quint32 kServerToken = 0xDEADBEEFu;

// Starcraft, Brood War, Warcraft II: one key block, the composed password hash.
void LocalStarcraftLogon(benchmark::State& state) {
  for (auto _ : state) {
    const quint32 clientToken = quorvane::newClientToken();
    benchmark::DoNotOptimize(quorvane::keyBlock(kStarcraftKey, clientToken, kServerToken));
    benchmark::DoNotOptimize(quorvane::composedPasswordHash("wq3nxe8v", clientToken, kServerToken));
  }
}

void BnlsStarcraftLogon(benchmark::State& state) {
  LoopbackBnls bnls;
  for (auto _ : state) {
    bnls.roundTrip(kKeyHash13);
    bnls.roundTrip(kPasswordHash);
    bnls.roundTrip(kComposedHash);
  }
}

// Lord of Destruction: two key blocks with one client token, the composed hash.
void LocalExpansionLogon(benchmark::State& state) {
  for (auto _ : state) {
    const quint32 clientToken = quorvane::newClientToken();
    benchmark::DoNotOptimize(quorvane::keyBlock(kDiabloKey, clientToken, kServerToken));
    benchmark::DoNotOptimize(quorvane::keyBlock(kExpansionKey, clientToken, kServerToken));
    benchmark::DoNotOptimize(quorvane::composedPasswordHash("wq3nxe8v", clientToken, kServerToken));
  }
}

void BnlsExpansionLogon(benchmark::State& state) {
  LoopbackBnls bnls;
  for (auto _ : state) {
    bnls.roundTrip(kTwoKeyHashes);
    bnls.roundTrip(kPasswordHash);
    bnls.roundTrip(kComposedHash);
  }
}

// Warcraft III: one key block, then A and the proof M1 (and M2 to check).
void LocalWarcraft3Logon(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(quorvane::keyBlock(kWarcraftKey, quorvane::newClientToken(), kServerToken));
    quorvane::NlsClient client(quorvane::NlsRevision::Two, "nlsuser", "wq3nxe8v");
    benchmark::DoNotOptimize(client.A());
    benchmark::DoNotOptimize(client.proof(kServerValues));
  }
}

void BnlsWarcraft3Logon(benchmark::State& state) {
  LoopbackBnls bnls;
  for (auto _ : state) {
    bnls.roundTrip(kKeyHash26);
    bnls.roundTrip(kLogonChallenge);
    bnls.roundTrip(kLogonProof);
  }
}

// Warcraft III account creation: a salt and its verifier.
void LocalWarcraft3Creation(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(quorvane::nls::creationValues(quorvane::NlsRevision::Two, "nlsuser", "wq3nxe8v"));
}

void BnlsWarcraft3Creation(benchmark::State& state) {
  LoopbackBnls bnls;
  for (auto _ : state) bnls.roundTrip(kAccountCreation);
}

BENCHMARK(BnlsStarcraftLogon);
BENCHMARK(LocalStarcraftLogon);
BENCHMARK(BnlsExpansionLogon);
BENCHMARK(LocalExpansionLogon);
BENCHMARK(BnlsWarcraft3Logon);
BENCHMARK(LocalWarcraft3Logon);
BENCHMARK(BnlsWarcraft3Creation);
BENCHMARK(LocalWarcraft3Creation);

}  // namespace

BENCHMARK_MAIN();
