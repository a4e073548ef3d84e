/*
 * Gives the engine tests one set of names for the numeric setting ids they change, so a test can
 * write a name wherever an int id is taken.
 */
#pragma once

// The ids of the settings the engine tests change, by name.
namespace EngineTest {

// Unscoped with an int base, so each name converts implicitly to int, as the int ids in a settings
// pair need.
enum SoundId : int {
    VoiceCount = 10001,
    EngineVersion = 1180,
    AudioQuality = 1190,
    CommonVolume = 2200,
    PitchDrift = 10101,
    WaveMix = 10200,
    FmType = 10203,
    FmMix = 10204,
    FmEnvDepth = 10206,
    OscEnvDecay = 10209,
    OscDetune = 10213,
    OscLevel = 10214,
    FmTarget = 10215,
    NoiseType = 10300,
    NoiseLevel = 10303,
    ResonatorOsc = 10400,
    ResonatorFeedback = 10405,
    ResonatorRoute = 10409,
    FilterType = 10500,
    FilterFreq = 10501,
    FilterEnvDepth = 10502,
    FilterVelocity = 10504,
    FilterReso = 10506,
    FilterDrive = 10508,
    AmpLevel = 10600,
    AmpAttack = 10602,
    AmpRelease = 10605,
    // The reference render test sets 11100, 11200 and 11400 by number for its default sound.
    ChorusWet = 11100,
    ChorusDepth = 11101,
    DelaySend = 11200,
    DelayTimeLeft = 11201,
    DelayFilterWet = 11300,
    DelayFilterFreq = 11301,
    DelayFilterDrive = 11306,
    ReverbSend = 11400,
    ReverbType = 11405,
};

} // namespace EngineTest
