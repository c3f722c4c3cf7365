#pragma once
// The SBP-2 side of one simulated camera: configuration ROM, management agent (LOGIN,
// RECONNECT, LOGOUT), command agent registers, ORB fetch and the lists of ORBs the host links
// (DOORBELL), data phase at the bus's rate, status FIFO with the data check, unsolicited status,
// bus-reset behaviour and the fault script.
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "sim/fire/CameraConfig.h"
#include "sim/fire/FireLink.h"
#include "sim/fire/TlxCommandSet.h"

namespace simfire {

constexpr uint64_t kConfigRomAddress = 0xFFFFF0000400ull;
constexpr uint64_t kCsrBase = 0xFFFFF0000000ull;
constexpr uint64_t kCommandAgentAddress = 0xFFFFF0020000ull;
constexpr uint32_t kAgentStateOffset = 0x0;
constexpr uint32_t kAgentResetOffset = 0x4;
constexpr uint32_t kOrbPointerOffset = 0x8;
constexpr uint32_t kDoorbellOffset = 0x10;
constexpr uint32_t kUnsolicitedEnableOffset = 0x14;
constexpr uint32_t kRecordedValueOffset = 0x100;
constexpr uint32_t kUnknownAddressError = 1117;

class Sbp2Target {
public:
    Sbp2Target(FireLink& link, CameraConfig& config, TlxCommandSet& commands);

    // Host reads of the camera's address space: the ROM and AGENT_STATE. 0 or 1117.
    uint32_t HostRead(uint64_t address, void* out, uint32_t length);
    // Host writes to the agents. 0 or 1117 (or a scripted register failure).
    uint32_t HostWrite(uint64_t address, const uint8_t* data, uint32_t length);
    // The bus was reset: the ORB in flight is dropped, unsolicited status disarmed, the login held.
    void OnBusReset();

    // Queues an unsolicited status: `code` and up to 20 bytes of payload.
    void PostEvent(uint32_t code, const std::vector<uint8_t>& payload = {});
    void Flood(uint32_t count);

    uint64_t ManagementAgentAddress() const;
    bool LoggedIn();
    uint16_t LoginId() const { return loginId_; }
    uint32_t RecordedValue() const { return recordedValue_; }
    bool UnsolicitedArmed() const { return armed_; }
    size_t QueuedEvents() const { return events_.size(); }
    uint32_t AgentResets() const { return agentResets_; }
    // Adds a rule to the fault script.
    void AddFault(const FaultRule& rule) { faults_.push_back(rule); }
    // Forgets every rule of the fault script.
    void ClearFaults() { faults_.clear(); }
    // The camera drops the login without telling the host, as after a lapse it missed.
    void ForgetLoginForTesting() {
        loggedIn_ = false;
        awaitingReconnect_ = false;
    }
    // The rules not used up yet.
    std::vector<FaultRule> RemainingFaults() const;

private:
    struct Status {
        uint32_t resp = 0;
        uint32_t sbpStatus = 0;
        uint64_t orb = 0;
        std::array<uint32_t, 6> tail{};  // q2..q7
    };

    void RunManagement(uint64_t orbAddress);
    void Login(uint64_t orbAddress, const std::array<uint32_t, 8>& q, FaultRule* rule);
    void Reconnect(uint64_t orbAddress, const std::array<uint32_t, 8>& q, FaultRule* rule);
    void Logout(uint64_t orbAddress, const std::array<uint32_t, 8>& q, FaultRule* rule);
    void FetchCommand(uint64_t orbAddress, uint64_t serial, uint64_t postedUs);
    // After the ORB at `orbAddress`: on to the ORB its next_ORB names once a DOORBELL announced
    // that link, else the agent waits there for the next DOORBELL.
    void FollowLink(uint64_t orbAddress, uint64_t serial);
    void RunCommand(uint64_t orbAddress, std::array<uint32_t, 8> q, uint64_t serial, FaultRule* rule);
    // Sends the status as the rule says (drop, delay, duplicate, wrong address...).
    void SendStatus(uint64_t fifo, Status status, FaultRule* rule, uint64_t serial);
    void WriteStatus(uint64_t fifo, const Status& status);
    void DeliverUnsolicited();
    bool ReadOrb(uint64_t address, std::array<uint32_t, 8>* q);
    // A command ORB without its next_ORB, which is the host's to write until the DOORBELL.
    bool ReadCommandOrb(uint64_t address, std::array<uint32_t, 8>* q);
    // Forgets the ORB list: after ORB_POINTER, AGENT_RESET and bus resets.
    void DropOrbList();
    FaultRule* MatchCommand(uint8_t opcode, uint16_t id);
    FaultRule* MatchManagement(uint32_t function);
    FaultRule* MatchCsr(uint32_t offset);
    FaultRule* Take(FaultRule& rule);
    static bool IsBudget(FaultAction action);
    static bool WithinBudget(FaultRule& rule, uint32_t sent);
    bool PassBudget(FaultRule& rule, uint64_t dataAddress, const std::vector<uint8_t>& data, Status status);
    void DropLoginWhenExpired();
    // The microseconds from now until the `bytes` of an ORB handed over at `postedUs` have
    // crossed the bus, after what it carries already.
    uint64_t DataPhaseUs(uint32_t bytes, uint64_t postedUs);

    FireLink& link_;
    CameraConfig& config_;
    TlxCommandSet& commands_;
    std::array<uint32_t, firegen::kConfigRomQuadlets> rom_;
    std::deque<FaultRule> faults_;  // a deque: scheduled work keeps pointers to its rule

    bool loggedIn_ = false;
    uint16_t loginId_ = 0;
    uint16_t nextLoginId_ = 1;
    uint64_t statusFifo_ = 0;
    uint32_t reconnectExponent_ = 0;
    uint64_t heldUntil_ = 0;  // after a bus reset: the login lapses then unless reconnected
    bool awaitingReconnect_ = false;
    uint64_t orbSerial_ = 0;  // raised to drop the ORB in flight and those linked to it
    // The host links an ORB to the last one it gave and then writes DOORBELL, once per link: the
    // times of the DOORBELLs whose links the agent has not followed yet, and the ORB the agent
    // waits after when it has run out of them. The agent reads a next_ORB only after the
    // DOORBELL of its link, never while the host may be writing it.
    std::deque<uint64_t> doorbellsUs_;
    std::optional<uint64_t> suspendedAfter_;
    bool armed_ = false;
    std::deque<std::array<uint8_t, 24>> events_;
    uint32_t recordedValue_ = 0;
    uint64_t busFreeNs_ = 0;  // when the data of the commands so far has crossed the bus
    uint32_t agentResets_ = 0;
};

}  // namespace simfire
