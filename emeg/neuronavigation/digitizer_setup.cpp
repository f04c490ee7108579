/*
 * Keeps the digitizer's channel list in step with the map that finds a channel by role, and
 * converts the list to and from DCP text. Role lookups go through the map, so code that replaces
 * or renames channels has to rebuild it before the next lookup. Reading goes from size-limited
 * bytes to fresh records and fills the caller's vector only on full success. Writing builds the
 * whole text first and hands it over in one call.
 */
#include "emeg/neuronavigation/digitizer_setup.h"

#include "emeg/text_tokens.h"
#include "foundation/path_helpers.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

namespace {

// Eight short lines: anything far larger is no channel set-up.
constexpr qint64 kMaxDcpFileSize = qint64(1) << 20;

DigitizerChannel channel(const QString& name, int r, int g, int b)
{
    DigitizerChannel c;
    c.name = name;
    c.red = r;
    c.green = g;
    c.blue = b;
    c.size = 3.0f;
    return c;
}

}  // namespace

void DigitizerSetup::buildRoleToChannelMap()
{
    // Without this, a name that no channel carries any more would still lead to its old channel.
    roleToChannelMap.clear();
    for (int c = 0; c < count(); ++c)
        roleToChannelMap.insert(channels[size_t(c)].name, c);
}

QString DigitizerSetup::markerRoleOf(int c) const
{
    if (c < 0 || c >= count())
        return QString();
    const QString& name = channels[size_t(c)].name;
    for (const QString* role : {&kHeadMarker1, &kHeadMarker2, &kHeadMarker3, &kCoilMarker1, &kCoilMarker2,
                                &kCoilMarker3, &kDigitizerStick1, &kDigitizerStick2})
        if (name == *role)
            return name;
    return QString();
}

void DigitizerSetup::assignRole(int row, const QString& role, int* takenFrom)
{
    if (takenFrom)
        *takenFrom = -1;
    if (row < 0 || row >= count())
        return;
    const int k = channelOf(role);
    if (k >= 0 && k < count() && k != row) {
        channels[size_t(k)].name = kNoRole;
        if (takenFrom)
            *takenFrom = k;
    }
    channels[size_t(row)].name = role.left(kChannelNameLength);
    buildRoleToChannelMap();
}

DigitizerSetup defaultDigitizerSetup()
{
    DigitizerSetup s;
    // Stick 2 sits on channel 6 and stick 1 on channel 7, so a role's channel has to come from the
    // map and not from the order of the names.
    s.channels = {channel(kHeadMarker1, 200, 0, 200),    channel(kHeadMarker2, 200, 0, 200),
                  channel(kHeadMarker3, 200, 0, 200),    channel(kCoilMarker1, 0, 0, 200),
                  channel(kCoilMarker2, 0, 0, 200),      channel(kCoilMarker3, 0, 0, 200),
                  channel(kDigitizerStick2, 255, 30, 50), channel(kDigitizerStick1, 255, 30, 50)};
    s.buildRoleToChannelMap();
    return s;
}

QByteArray dcpText(const std::vector<DigitizerChannel>& channels)
{
    QByteArray t = "FileVersion:       1\nNrOfChannels:      " + QByteArray::number(qsizetype(channels.size())) + '\n';
    for (const DigitizerChannel& c : channels)
        t += '"' + c.name.toLatin1() + "\"   " + QByteArray::number(c.red) + ' ' + QByteArray::number(c.green) + ' ' +
             QByteArray::number(c.blue) + "  " + QByteArray::number(double(c.size), 'g', 6) + '\n';
    return t;
}

bool parseDcp(const QByteArray& text, const QString& fileName, std::vector<DigitizerChannel>& out, QString& why)
{
    TextTokens t(text);
    QByteArray word;
    int version = 0, n = 0;
    if (!t.word(word) || !t.integer(version) || !t.word(word) || !t.integer(n)) {
        why = QStringLiteral("ERROR - The digitizer channel setup file \"%1\" has no channel count.").arg(fileName);
        return false;
    }
    // Checked before the vector is sized, so a negative or huge count never reaches the
    // allocation.
    if (n < 1 || n > kMaxDigitizerChannels) {
        why = QStringLiteral("ERROR - The digitizer channel setup file \"%1\" gives %2 channels; 1 to %3 are supported.")
                  .arg(fileName)
                  .arg(n)
                  .arg(kMaxDigitizerChannels);
        return false;
    }
    std::vector<DigitizerChannel> read(static_cast<size_t>(n));
    for (DigitizerChannel& c : read) {
        QByteArray name;
        if (!t.quoted(name) || !t.integer(c.red) || !t.integer(c.green) || !t.integer(c.blue) || !t.real(c.size)) {
            why = QStringLiteral("ERROR - The digitizer channel setup file \"%1\" ends before its %2 channels.")
                      .arg(fileName)
                      .arg(n);
            return false;
        }
        c.name = QString::fromLatin1(name).left(kChannelNameLength);
    }
    // Reached only when all n records were read; a failed parse leaves the caller's channels as
    // they were.
    out = std::move(read);
    return true;
}

bool readDcpFile(const QString& fileName, std::vector<DigitizerChannel>& out, QString& why)
{
    QByteArray bytes;
    if (!readRegularFile(fileName, bytes, why, kMaxDcpFileSize)) {
        why = QStringLiteral("WARNING: Can not open digitizer channel setup file (.DCP) file: %1").arg(fileName);
        return false;
    }
    return parseDcp(bytes, fileName, out, why);
}

bool writeDcpFile(const QString& fileName, const std::vector<DigitizerChannel>& channels, QString& why)
{
    if (saveBytesSafely(fileName, dcpText(channels), why))
        return true;
    why = QStringLiteral("ERROR - Can not write digitizer channel setup file \"%1\": %2").arg(fileName, why);
    return false;
}

QString saveNameWithExtension(const QString& chosen, const QString& extension)
{
    // Only the chosen name's extension is lowered, so the one passed in has to be lower case
    // already. With "dcp", "a.DCP" stays as it is and "a.txt" becomes "a.txt.dcp".
    return getExtension(chosen).toLower() == extension ? chosen : chosen + QLatin1Char('.') + extension;
}
