// A program packed by the build into resource "EXE" 138 comes back whole: the resource bytes are
// written to the temporary file and member 0 is extracted from it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "kmrw.h"
#include "scoped_root.h"
#include "setuphelpers.h"

namespace {

class PackedResource : public RootTest {};

std::string host_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(PackedResource, ResourceHoldsTheProgramAsMemberZero) {
    DWORD size = 0;
    const BYTE* bytes = LoadResourceBytes(138, "EXE", size);
    ASSERT_NE(bytes, nullptr);
    ASSERT_GE(size, 38u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), "KMRW");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 38, 10), "unwise.exe");

    const CString temp = TempFilePath();
    CFile file;
    ASSERT_TRUE(file.Open(temp, CFile::modeCreate | CFile::modeWrite));
    ASSERT_TRUE(file.Write(bytes, size));
    file.Close();
    CreateDirectoryA("C:\\app", nullptr);
    ASSERT_EQ(ExtractKmrwMember(temp, "C:\\app\\unwise.exe", 0, nullptr), 1);
    DeleteFileA(temp);

    const std::string original = host_bytes(PACKED_PROGRAM);
    ASSERT_GT(original.size(), 10000u);
    EXPECT_TRUE(host_bytes(root.host("C:\\app\\unwise.exe")) == original);
}

}  // namespace
