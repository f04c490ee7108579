#pragma once
// The channel set-up of the 3D digitizer: one record per channel (marker
// colour, sphere size and role name) and the map from role to channel, with
// its DCP text file. At most eight channels: the per-channel marker arrays
// of the view have eight slots, so a larger set-up is refused.
//
//   DigitizerSetup setup = defaultDigitizerSetup();
//   std::vector<DigitizerChannel> read;
//   if (readDcpFile(name, read, why)) { setup.channels = std::move(read); setup.buildRoleToChannelMap(); }

#include <QByteArray>
#include <QMap>
#include <QString>

#include <vector>

inline constexpr int kMaxDigitizerChannels = 8;
// Longest role name a channel keeps (Latin-1 characters).
inline constexpr int kChannelNameLength = 51;

inline const QString kHeadMarker1 = QStringLiteral("Head marker 1");
inline const QString kHeadMarker2 = QStringLiteral("Head marker 2");
inline const QString kHeadMarker3 = QStringLiteral("Head marker 3");
inline const QString kCoilMarker1 = QStringLiteral("Coil marker 1");
inline const QString kCoilMarker2 = QStringLiteral("Coil marker 2");
inline const QString kCoilMarker3 = QStringLiteral("Coil marker 3");
inline const QString kDigitizerStick1 = QStringLiteral("Digitizer stick 1");
inline const QString kDigitizerStick2 = QStringLiteral("Digitizer stick 2");
inline const QString kNoRole = QStringLiteral("<none>");

struct DigitizerChannel {
    int red = 0;
    int green = 0;
    int blue = 0;
    float size = 3.0f;   // radius of the marker sphere
    QString name;        // the role, at most kChannelNameLength characters
};

struct DigitizerSetup {
    std::vector<DigitizerChannel> channels;
    QMap<QString, int> roleToChannelMap;

    int count() const { return int(channels.size()); }
    // Rebuilds the map; of two channels with one name the later wins.
    void buildRoleToChannelMap();
    // The channel of a role, -1 when none carries it.
    int channelOf(const QString& role) const { return roleToChannelMap.value(role, -1); }
    // The marker role channel `c` carries (one of the eight names the frames
    // and the pen look up), empty for any other name or a channel beyond the set-up.
    QString markerRoleOf(int c) const;
    // Gives channel `row` the role, taking it from any other channel first
    // (that one becomes "<none>", its index in `takenFrom`, else -1); the map is rebuilt.
    void assignRole(int row, const QString& role, int* takenFrom = nullptr);
};

// The eight channels every new panel starts with.
DigitizerSetup defaultDigitizerSetup();

// The DCP text of the channels.
QByteArray dcpText(const std::vector<DigitizerChannel>& channels);
// Reads a DCP text into fresh records; a count above eight, below one, or
// more channels promised than written is refused with a reason naming `fileName`.
[[nodiscard]] bool parseDcp(const QByteArray& text, const QString& fileName, std::vector<DigitizerChannel>& out,
                            QString& why);
[[nodiscard]] bool readDcpFile(const QString& fileName, std::vector<DigitizerChannel>& out, QString& why);
// Replaces the file only when the whole text was written; false with the reason otherwise.
[[nodiscard]] bool writeDcpFile(const QString& fileName, const std::vector<DigitizerChannel>& channels, QString& why);
// A chosen save name with the extension appended unless its last one already is it (any case).
QString saveNameWithExtension(const QString& chosen, const QString& extension);
