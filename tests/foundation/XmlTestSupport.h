// Helpers shared by the tests of the XML reader and writer.
#pragma once

#include <utility>

#include "foundation/XmlString.h"

// Stands reader on the element child of its top-level element root.
inline DM::XmlString OnChild(DM::XmlString reader, const char* root, const char* child) {
    reader.FindElement(root, false, true);
    reader.EnterElement(reader, true);
    reader.FindElement(child, false, true);
    return reader;
}

// Reparses what writer wrote and stands on the element child of root.
inline DM::XmlString ReadBack(DM::XmlString writer, const char* root, const char* child) {
    writer.Reparse();
    return OnChild(std::move(writer), root, child);
}
