#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Web/WWW.h"

// A download that only counts its references and reports a set estimate; a
// clip bound to it plays as a download stream.
class StandInDownload : public WWW
{
public:
    int retains = 0;
    int releases = 0;
    double eta = 0.0;

    void Retain() override { retains++; }
    void Release() override { releases++; }
    const uint8_t* GetData(double) override { return nullptr; }
    size_t GetSize(double) override { return 0; }
    const uint8_t* GetPartialData() const override { return nullptr; }
    size_t GetPartialSize() const override { return 0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    double GetETA() const override { return eta; }
    void Cancel() override {}
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.0f; }
    float GetUploadProgress() const override { return 0.0f; }
    std::string GetError() const override { return std::string(); }
    const char* GetUrl() const override { return ""; }
    bool HasDownloadedOrMayBlock() override { return false; }
    bool BlockUntilDone(double) override { return false; }
};
