#include <gtest/gtest.h>

#include "generator/GeneratorModel.h"

// The numbers of the generator's state; a ten-digit exponent would overflow the
// framework's int (to -1 here: 5e-4294967297 read as 0.5).
TEST (GeneratorModelState, NumbersAreReadWithoutOverflow)
{
    struct Case { const char* attribute; const char* text; double GeneratorModel::* field; double expected; };
    const Case cases[] = {
        { "bpm", "96.5", &GeneratorModel::bpm, 96.5 },
        { "bpm", "1e-4294967297", &GeneratorModel::bpm, 120.0 },   // 0: the default tempo
        { "swing", "0.62", &GeneratorModel::swing, 0.62 },
        { "swing", "5e-4294967297", &GeneratorModel::swing, 0.0 },
        { "speedModificator", "2", &GeneratorModel::speedModificator, 2.0 },
        { "speedModificator", "2.5e-4294967297", &GeneratorModel::speedModificator, 0.0 },
        { "outputGain", "0.75 dB", &GeneratorModel::outputGain, 0.75 },
        { "outputGain", "7e-4294967297", &GeneratorModel::outputGain, 0.0 },
    };

    for (const auto& c : cases)
    {
        GeneratorModel model (nullptr);
        model.bpm = 100.0;
        juce::XmlElement xml ("Generator");
        xml.createNewChildElement ("general")->setAttribute (c.attribute, c.text);

        model.setModelFromXml (xml);

        EXPECT_DOUBLE_EQ (model.*c.field, c.expected) << c.attribute << " " << c.text;
    }

    // Missing attributes keep what the model had.
    GeneratorModel model (nullptr);
    model.swing = 0.3;
    juce::XmlElement xml ("Generator");
    xml.createNewChildElement ("general");
    model.setModelFromXml (xml);
    EXPECT_DOUBLE_EQ (model.swing, 0.3);
    EXPECT_DOUBLE_EQ (model.bpm, 120.0);
}
