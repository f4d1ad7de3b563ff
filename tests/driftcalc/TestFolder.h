/*
 * Helpers for file-based tests. TestFolder creates a uniquely named empty folder under the system
 * temporary directory and removes it when destroyed. readFile and writeFile move whole files as
 * raw bytes, and fixture locates golden files in the build's test data folder.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace qvrtest {

/// A fresh temporary folder per test, removed afterwards.
class TestFolder
{
public:
    TestFolder()
    {
        // The name joins the suite name, the test name and a random number, so that tests running
        // side by side do not share a folder; info is null outside a running test.
        std::random_device seed;
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "qvr-test-";
        if (info)
            name += std::string(info->test_suite_name()) + "-" + info->name() + "-";
        name += std::to_string(seed());
        m_path = std::filesystem::temp_directory_path() / name;
        // Clears any leftover folder that has the same name.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TestFolder()
    {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // Copies are deleted so that only one object removes the folder.
    TestFolder(const TestFolder &) = delete;
    TestFolder &operator=(const TestFolder &) = delete;

    const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::string readFile(const std::filesystem::path &path)
{
    // Binary mode keeps CRLF bytes; if the file cannot be opened, the result is an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path &path, const std::string &content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

inline std::filesystem::path fixture(const std::string &name)
{
    return std::filesystem::path(KELDAR_TEST_DATA_DIR) / "driftcalc" / name;
}

} // namespace qvrtest
