// Every file the game loads must be in the build's asset folder, with a real signature, and the
// generator must make the same bytes every time.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every asset file name the game asks for, spelled exactly as the game spells it.
const std::vector<std::string> kAssetNames = {
    "AchievementBackground.png", "AchievementBar.png", "AchievementBarFill.png",
    "AchievementCollectButton.png", "Attack.wav", "Background.png", "Bar.png", "BarFrame.png", "Bat1.png",
    "Bat2.png", "Bat3.png", "BigTable.png", "BodyToMind.wav", "Boss1.png", "Boss2.png", "Boss3.png",
    "BridegeSoundEffect.wav", "Bridge.png", "Button.png", "ButtonClose.png", "ButtonPanelMid.png",
    "ButtonSmall.png", "ButtonUIBig.png", "ButtonUISmall.png", "CANT.wav", "Captain1.png", "Captain2.png",
    "Captain3.png", "Chest.wav", "Chest1.png", "Chest2.png", "Click.wav", "Coin0.png", "Coin1.png",
    "Coin2.png", "Coin3.png", "Coin4.png", "Coin5.png", "Coin6.png", "Coin7.png", "CoinImage.png",
    "CoinSoundEffect.wav", "Cooldown.png", "Curse1.png", "Curse10.png", "Curse11.png", "Curse12.png",
    "Curse13.png", "Curse14.png", "Curse15.png", "Curse16.png", "Curse17.png", "Curse18.png", "Curse19.png",
    "Curse2.png", "Curse20.png", "Curse21.png", "Curse22.png", "Curse23.png", "Curse24.png", "Curse25.png",
    "Curse26.png", "Curse27.png", "Curse28.png", "Curse29.png", "Curse3.png", "Curse30.png", "Curse4.png",
    "Curse5.png", "Curse6.png", "Curse7.png", "Curse8.png", "Curse9.png", "DecsriptionField.png", "Eye1.png",
    "Eye2.png", "Eye3.png", "Facebook.png", "Fire.wav", "FireBall.wav", "FireBall0.png", "FireBall1.png",
    "FireBall10.png", "FireBall11.png", "FireBall12.png", "FireBall13.png", "FireBall14.png", "FireBall15.png",
    "FireBall2.png", "FireBall3.png", "FireBall4.png", "FireBall5.png", "FireBall6.png", "FireBall7.png",
    "FireBall8.png", "FireBall9.png", "Frame.png", "GameOver.wav", "GameOverTable.png", "Gem.png", "Gem.wav",
    "Goblin.png", "Heal.wav", "Heal1.png", "Heal2.png", "Heal3.png", "Heal4.png", "Heal5.png",
    "HealthBarFill.png", "Home.png", "Info.png", "Knight.png", "Lava.png", "LevelFrame.png", "Luck.wav",
    "Mage.png", "Mana1.png", "Mana2.png", "Mana3.png", "Mana4.png", "Mana5.png", "ManaBarFill.png",
    "Music.mp3", "NameField.png", "Ninja1.png", "Ninja2.png", "Ninja3.png", "Pause.png", "Paw.png",
    "Pirate1.png", "Pirate2.png", "Pirate3.png", "Poison.wav", "PoisonTrap.png", "PotionDrink.wav",
    "PotionFull.png", "PotionHealth.png", "PotionMana.png", "PotionMixed.png", "Rate.png", "RelicShard.png",
    "SS01.png", "SS010.png", "SS02.png", "SS03.png", "SS04.png", "SS05.png", "SS06.png", "SS07.png",
    "SS08.png", "SS09.png", "SS11.png", "SS110.png", "SS12.png", "SS13.png", "SS14.png", "SS15.png",
    "SS16.png", "SS17.png", "SS18.png", "SS19.png", "SS21.png", "SS210.png", "SS22.png", "SS23.png",
    "SS24.png", "SS25.png", "SS26.png", "SS27.png", "SS28.png", "SS29.png", "SS31.png", "SS310.png",
    "SS32.png", "SS33.png", "SS34.png", "SS35.png", "SS36.png", "SS37.png", "SS38.png", "SS39.png", "SS41.png",
    "SS410.png", "SS42.png", "SS43.png", "SS44.png", "SS45.png", "SS46.png", "SS47.png", "SS48.png",
    "SS49.png", "Shield.wav", "Skeleton1.png", "Skeleton2.png", "Skeleton3.png", "Skill11.png", "Skill12.png",
    "Skill13.png", "Skill14.png", "Skill21.png", "Skill22.png", "Skill23.png", "Skill24.png", "Skill31.png",
    "Skill32.png", "Skill33.png", "Skill34.png", "SkillButton.png", "SkillTable.png", "Soldier1.png",
    "Soldier2.png", "Soldier3.png", "Spider1.png", "Spider2.png", "Spider3.png", "SpiderPoison.wav",
    "SpikeTrap.wav", "Tab.png", "TextFrame.png", "Tiger1.png", "Tiger2.png", "Tiger3.png", "Tile.png",
    "TileAchievements.png", "TileCurse.png", "TileHeroes.png", "TileShop.png", "TimeFill.png", "Trap1.png",
    "Trap2.png", "Trap3.png", "TrapCurse.png", "Twitter.png", "Warrior.png", "Wolf.wav", "fonts/pixel.ttf",
    // The figures' hit flashes.
    "KnightFlash.png", "MageFlash.png", "WarriorFlash.png", "BatFlash.png", "SkeletonFlash.png", "EyeFlash.png",
    "SpiderFlash.png", "SoldierFlash.png", "TigerFlash.png", "PirateFlash.png", "NinjaFlash.png",
    "CaptainFlash.png", "BossFlash.png",
};

// Binary mode keeps the bytes as they are on disk. A path that cannot be opened gives an empty
// string, not an error, so callers check for existence or length, or let the signature test reject
// it.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives what follows the last dot, so "fonts/pixel.ttf" yields "ttf". With no dot, rfind returns
// npos, npos + 1 wraps to 0 and the whole name comes back, which hasValidSignature turns down as
// an unexpected kind.
std::string extensionOf(const std::string& name) { return name.substr(name.rfind('.') + 1); }

// The signature the loaders sniff: PNG magic, RIFF/WAVE with 16-bit mono PCM, an MP3 frame or ID3 tag,
// a TrueType header.
::testing::AssertionResult hasValidSignature(const std::string& name, const std::string& bytes) {
    // The extension alone picks the branch, and each branch returns, so a file is judged by one
    // format's rules. The case must match: "PNG" would not be taken for "png".
    std::string ext = extensionOf(name);
    auto fail = [&](const char* why) { return ::testing::AssertionFailure() << name << ": " << why; };
    if (ext == "png") {
        // A string shorter than eight bytes also compares unequal, so an empty or cut-off file
        // fails here without a size check.
        if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return fail("not a PNG");
        return ::testing::AssertionSuccess();
    }
    if (ext == "wav" || ext == "wavf") {
        // The length test must come first: compare throws std::out_of_range when its start lies
        // past the end, and the fixed offsets read below need a full 44-byte header.
        if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
            return fail("not a RIFF WAVE file");
        // WAV fields are little-endian: the bytes 0x10 0x00 give 16. The uint8_t casts keep a byte
        // of 0x80 or more from being sign-extended where char is signed.
        auto u16 = [&](size_t at) { return unsigned(uint8_t(bytes[at])) | unsigned(uint8_t(bytes[at + 1])) << 8; };
        // Format tag (1 is PCM), channel count and bits per sample, at their places when the fmt
        // chunk directly follows the RIFF header; the WAV assets must keep that plain layout.
        if (u16(20) != 1 || u16(22) != 1 || u16(34) != 16) return fail("not 16-bit mono PCM");
        // More than 200 bytes must follow the header, so 245 is the shortest length accepted: just
        // over 100 samples at two bytes each.
        if (bytes.size() <= 44 + 200) return fail("almost no samples");
        return ::testing::AssertionSuccess();
    }
    if (ext == "mp3") {
        bool id3 = bytes.compare(0, 3, "ID3") == 0;
        // An MPEG frame opens with eleven set bits: 0xff, then the top three of the next byte. A
        // second byte of 0xfb passes, since 0xfb & 0xe0 is 0xe0. The size is tested before either
        // byte is indexed.
        bool frame = bytes.size() > 2 && uint8_t(bytes[0]) == 0xff && (uint8_t(bytes[1]) & 0xe0) == 0xe0;
        if (!id3 && !frame) return fail("not an MP3 stream");
        if (bytes.size() < 100000) return fail("too short for a music loop");
        return ::testing::AssertionSuccess();
    }
    if (ext == "ttf") {
        // The length 4 is given explicitly because the tag starts with a zero byte, where a plain
        // C string would end and compare as empty.
        if (bytes.compare(0, 4, std::string("\x00\x01\x00\x00", 4)) != 0 && bytes.compare(0, 4, "true") != 0)
            return fail("not a TrueType font");
        return ::testing::AssertionSuccess();
    }
    // A new kind of asset needs its own branch above before its name can go into kAssetNames.
    return fail("unexpected kind of file");
}

TEST(AssetFiles, EveryFileTheGameLoadsExistsWithAValidSignature) {
    for (const std::string& name : kAssetNames) {
        fs::path path = fs::path(TARNWOLD_ASSET_DIR) / name;
        // A missing file ends the test at once, while a bad signature is only recorded, so one
        // pass can report several of those.
        ASSERT_TRUE(fs::is_regular_file(path)) << "missing asset " << path;
        EXPECT_TRUE(hasValidSignature(name, readBytes(path)));
    }
}

// The odd extension of the telekinesis sound must still hold a WAV (the mixer sniffs the content).
TEST(AssetFiles, TelekinesisSoundIsAWavUnderItsOwnName) {
    std::string bytes = readBytes(fs::path(TARNWOLD_ASSET_DIR) / "Telekinesis.wavf");
    // Twelve bytes cover the RIFF tag, the four-byte size and the WAVE tag. Without this check,
    // substr(8, 4) would throw on a file shorter than eight bytes.
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "WAVE");
}

#ifdef TARNWOLD_ASSETGEN_PATH
// Runs the asset generator in a child process, writing to the given folder, and waits for it.
// Gives its exit code, 127 if it could not be started, or -1 if it did not exit normally, so only
// 0 means success.
int runGenerator(const fs::path& out) {
    pid_t pid = fork();
    if (pid == 0) {
        std::string outArg = out.string();
        std::string sources = std::string(TARNWOLD_SOURCE_DIR) + "/assets";
        // The path appears twice because the second is the child's argv[0]. The closing null is
        // cast since a variadic call does not convert it to a pointer by itself.
        execl(TARNWOLD_ASSETGEN_PATH, TARNWOLD_ASSETGEN_PATH, "--sources", sources.c_str(), "--out", outArg.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when execl fails. Without it the child would return and carry on running
        // the tests as a second copy; _exit also skips the exit handlers and stdio flushing
        // inherited from the parent.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AssetFiles, GeneratorIsDeterministic) {
    // The process id in the name keeps test processes running side by side out of each other's
    // folders.
    fs::path base = fs::temp_directory_path() / ("tarnwold-assetgen-" + std::to_string(getpid()));
    // Process ids get reused, so leftovers of an earlier run are cleared first; a stale file could
    // otherwise be compared as if just generated.
    fs::remove_all(base);
    ASSERT_EQ(runGenerator(base / "a"), 0);
    ASSERT_EQ(runGenerator(base / "b"), 0);
    size_t compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(base / "a")) {
        if (!entry.is_regular_file()) continue;
        // The path relative to the first folder is looked up in the second, so files in subfolders
        // such as fonts/ are matched too.
        fs::path other = base / "b" / fs::relative(entry.path(), base / "a");
        ASSERT_TRUE(fs::is_regular_file(other)) << other << " missing from the second run";
        // Compared inside EXPECT_TRUE, not with EXPECT_EQ, so a mismatch prints the file name and
        // not two binary files.
        EXPECT_TRUE(readBytes(entry.path()) == readBytes(other)) << entry.path().filename() << " differs between runs";
        ++compared;
    }
    // Guards against an empty success: had the generator written nothing, the loop would have
    // compared nothing and passed.
    EXPECT_GE(compared, kAssetNames.size());
    fs::remove_all(base);
}
#endif

} // namespace
