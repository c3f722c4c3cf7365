#pragma once
/* The IEEE-1394 camera manager of libtethrixsdk.so: ProTethrix keeps the list of connected
   cameras and forwards each command to its camera; CindraTethrix finds the cameras of the
   camera driver and queues their arrivals and removals until LookForCameraEvents. */
#include <stdint.h>

#define TETHRIX_FIRE_EXPORT __attribute__((visibility("default")))

/* Device events (4 bytes, big-endian: 257 camera added, 256 camera removed) and
   unsolicited statuses of a camera (its 24 bytes in wire order). */
typedef void (*SdkStatusCallback)(uint32_t device, const uint8_t* bytes);

class CindraCamera;

class TETHRIX_FIRE_EXPORT ProTethrix {
public:
    ProTethrix();
    ~ProTethrix();
    ProTethrix(const ProTethrix& other);
    ProTethrix& operator=(const ProTethrix& other);

    virtual int32_t LookForCameraEvents() = 0;
    virtual int32_t Initialize(SdkStatusCallback callback) = 0;
    virtual int32_t CountCameras();
    // The index-th camera's handle, 1-based; 0x5604 (and a handle of 0) out of range.
    virtual int32_t GetCamera(int32_t index, uint32_t* handle);
    virtual int32_t Inquiry(uint32_t handle, uint8_t* buffer48);
    virtual int32_t Open(uint32_t handle, const char* name, const uint16_t& id);
    virtual int32_t Read(uint32_t handle, uint8_t* buffer, uint32_t length, uint16_t id, uint32_t offset);
    virtual int32_t Write(uint32_t handle, uint8_t* buffer, uint32_t length, uint16_t id, uint32_t offset);
    virtual int32_t Close(uint32_t handle, uint16_t id);
    virtual int32_t Get(uint32_t handle, uint8_t* buffer, uint32_t length, uint16_t id);
    virtual int32_t Set(uint32_t handle, uint8_t* buffer, uint32_t length, uint16_t id);
    virtual int32_t Execute(uint32_t handle, uint8_t* buffer, uint32_t length, uint16_t id);
    virtual int32_t ExecuteAsync(uint32_t handle, uint8_t* buffer, uint32_t length, uint16_t id);
    virtual int32_t CloseManager();
    virtual void Delay(int32_t milliseconds);

    static int32_t CreateCamera(uint32_t driverId);
    static int32_t CreateCamera(uint32_t driverId, uint32_t deviceHandle);
    static int32_t RemoveCamera(uint32_t driverId);
    static CindraCamera* GetFirstCamera();
    static CindraCamera* FindCameraByDriverID(uint32_t driverId);
    int32_t GetUnsolicitedStatus();
    // 1 and the camera when a listed camera has that handle, else 0.
    static int32_t ValidateCameraHandle(uint32_t handle, CindraCamera** camera);

protected:
    SdkStatusCallback eventCallback_;
};

class TETHRIX_FIRE_EXPORT CindraTethrix : public ProTethrix {
public:
    CindraTethrix();
    ~CindraTethrix();
    CindraTethrix(const CindraTethrix& other);
    CindraTethrix& operator=(const CindraTethrix& other);

    int32_t LookForCameraEvents() override;
    int32_t Initialize(SdkStatusCallback callback) override;
    int32_t CloseManager() override;

    int32_t DetermineOS();
    int32_t InitializeInterface();
    int32_t CreateConnectionWindow();
    void FindDrivers();
    void MapDrivers(const char* devicePath, uint32_t driverId);
    static void HandleDeviceAdded(CindraTethrix* manager);
    static void HandleDeviceRemoved(CindraTethrix* manager);

private:
    uint8_t initialized_;
    uint32_t setupApi_;
    uint32_t window_;
    uint32_t notification_;
};
