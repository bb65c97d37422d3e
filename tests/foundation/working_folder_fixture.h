// A catalogue test run from inside the program folder, where the program looks up "MSG",
// "SND" and "BMP" by relative names, with the option flags cleared for the test.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "foundation/numeric_key.h"
#include "foundation/options.h"

class WorkingFolderTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        ASSERT_NE(getcwd(savedCwd, sizeof savedCwd), nullptr);
        ASSERT_EQ(chdir(Host("").c_str()), 0);
        savedOptions = OptionFlags;
        OptionFlags = 0;
    }

    void TearDown() override {
        OptionFlags = savedOptions;
        ASSERT_EQ(chdir(savedCwd), 0);
        CatalogueTest::TearDown();
    }

    // A catalogue under the program's own key, as the product's catalogues are.
    void WriteKeyed(const std::string& relative, std::vector<std::string> texts) {
        msgc::CatalogueSpec spec = Spec(std::move(texts), NumericKey);
        spec.modulus = NumericKey;
        WriteCatalogue(relative, spec);
    }

private:
    char savedCwd[4096] = {};
    uint32_t savedOptions = 0;
};
