/*
 * Builds a hosts XML document in memory from three counts, with no other input, so equal counts
 * give equal bytes. The outer function writes the groups and their hosts and calls the helper once
 * for each recognition screen. A single host number runs on across the groups, and the names,
 * addresses and screen ids are derived from it.
 */
#include "simserver/hostsgen.h"

namespace simserver {

namespace {

QByteArray screen(int host, int n)
{
    // Host and screen number both go into the id, so it is unique in the document: host 2, screen
    // 3 gives H2S3.
    const QByteArray id = "H" + QByteArray::number(host) + "S" + QByteArray::number(n);
    return "<screen id=\"" + id + "\" enabled=\"true\" show=\"true\" show_instance=\"*ALL\" allow_dups=\"false\" "
           "cursor_row=\"5\" cursor_col=\"10\" upscale_enabled=\"false\" upscale_fullscreen=\"false\">map" + id +
           "<string row=\"1\" col=\"2\" case=\"true\" not_match=\"false\">TITLE " + id + "</string>"
           "<variable id=\"V" + id + "\" row=\"3\" col=\"4\" len=\"8\"/>"
           "<response screen=\"1\" fullscreen=\"false\" transition_screenid=\"*ANY\">[enter]</response>"
           "<reformat device_rows=\"16\" device_cols=\"20\" background=\"black\">Page"
           "<element type=\"constant\" row=\"1\" col=\"1\" forecolor=\"yellow\" backcolor=\"black\" attributes=\"1000\">"
           + id + "</element></reformat></screen>";
}

} // namespace

QByteArray generateHosts(int hosts, int groups, int screens)
{
    if (hosts < 1 || groups < 1 || screens < 0)
        return {};
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<hosts>\n";
    int host = 0;
    for (int g = 0; g < groups; ++g) {
        // The remainder goes to the first groups: 10 hosts in 3 groups make 4, 3 and 3. With more
        // groups than hosts, the later groups are written empty.
        const int inGroup = hosts / groups + (g < hosts % groups ? 1 : 0);
        x += "  <group name=\"Group " + QByteArray::number(g + 1) + "\" use_name=\"false\" show_quit=\"true\">\n";
        for (int h = 0; h < inGroup; ++h, ++host) {
            x += "    <group_host address=\"10." + QByteArray::number(host / 62500) + "." +
                 QByteArray::number(host / 250 % 250) + "." + QByteArray::number(host % 250 + 1) +
                 "\" port=\"23\" emulation=\"5250\" size=\"24x80\">Host " + QByteArray::number(host + 1) +
                 "<script>[tab][enter]</script><property constant=\"msgline\" value=\"bottom\"/>"
                 "<barcodes enable_undefined=\"true\"/><recognition enabled=\"true\">";
            for (int s = 0; s < screens; ++s)
                x += screen(host + 1, s + 1);
            x += "</recognition></group_host>\n";
        }
        x += "  </group>\n";
    }
    return x + "</hosts>\n";
}

} // namespace simserver
