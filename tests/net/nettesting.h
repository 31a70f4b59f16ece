// Helpers for the transport tests: a plain UDP socket that plays a peer
// byte for byte, and a fixture of several transports on loopback.
#pragma once
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net.h"
#include "platform.h"

using Bytes = std::vector<uint8_t>;

// Prepends the CRC field to the bytes that follow it on the wire.
inline Bytes withcrc(const Bytes &contents) {
    uint32_t crc = packetcrc(contents.data(), contents.size());
    Bytes datagram = {uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16), uint8_t(crc >> 24)};
    datagram.insert(datagram.end(), contents.begin(), contents.end());
    return datagram;
}

class RawPeer {
public:
    RawPeer() {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr *>(&local), sizeof local);
        socklen_t size = sizeof local;
        getsockname(fd_, reinterpret_cast<sockaddr *>(&local), &size);
        port_ = ntohs(local.sin_port);
    }
    ~RawPeer() { close(fd_); }
    RawPeer(const RawPeer &) = delete;
    RawPeer &operator=(const RawPeer &) = delete;

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

    void send(const Bytes &datagram, int toport) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(uint16_t(toport));
        sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    }
    // The next datagram, or an empty one after the timeout.
    Bytes receive(int milliseconds = 1000) const {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, milliseconds) <= 0) return {};
        Bytes buffer(2048);
        ssize_t n = recv(fd_, buffer.data(), buffer.size(), 0);
        buffer.resize(n > 0 ? size_t(n) : 0);
        return buffer;
    }
    void drain() const {
        while (!receive(20).empty()) {
        }
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Transport 0 alone as player 0's machine, on a port the system picks;
// raw peers play the other machines.
inline void startalone() {
    setnettrace(0);
    selecttransport(0);
    netport = 0;
    starttransport(1);
}
// Raw peers never acknowledge, so nothing may wait for them on the way out;
// the default port comes back for the tests that rely on it.
inline void stopalone() {
    for (int p = 0; p < MAXPLAYERS; p++) resetpeer(p);
    stoptransport();
    netport = DEFAULTNETPORT;
}

struct Delivered {
    int from;
    Bytes payload;
};

// Transports 0..n-1 on loopback ports chosen by the system; extra raw peers
// may take further places in every chain.
class Loopback : public ::testing::Test {
protected:
    void TearDown() override {
        for (int i = 0; i < NETINSTANCES; i++) {
            selecttransport(i);
            if (networkactive) stoptransport();
        }
        selecttransport(0);
    }

    void start(int count, const std::vector<std::string> &extrahosts = {}) {
        setnettrace(0);
        count_ = count;
        std::vector<std::string> hosts;
        for (int i = 0; i < count; i++) {
            selecttransport(i);
            netport = 0;
            starttransport(1);
            ASSERT_TRUE(networkactive);
            hosts.push_back("127.0.0.1:" + std::to_string(localport()));
        }
        hosts.insert(hosts.end(), extrahosts.begin(), extrahosts.end());
        for (int i = 0; i < count; i++) {
            selecttransport(i);
            for (const std::string &h : hosts) ASSERT_EQ(addplayerhost(h.c_str()), 0);
            myplayer = int16_t(i);
            ASSERT_EQ(awaitplayers(), 0);
        }
    }

    // One getpacket pass on transport i, keeping what it delivers.
    void pump(int i) {
        selecttransport(i);
        int16_t from = -1;
        uint8_t buffer[MAXMESSAGE];
        for (int n; (n = getpacket(&from, buffer)) > 0;) got_[i].push_back({from, Bytes(buffer, buffer + n)});
    }

    // Pumps every transport, with the clock moving, until done() holds.
    template <class Done>
    bool pumpuntil(Done done, int milliseconds = 5000) {
        for (int elapsed = 0; elapsed < milliseconds; elapsed++) {
            for (int i = 0; i < count_; i++) pump(i);
            if (done()) return true;
            engineclock += 1;
            usleep(1000);
        }
        return false;
    }

    int count_ = 0;
    std::vector<Delivered> got_[NETINSTANCES];
};
