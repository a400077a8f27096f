// IOrvalenDocument is the interface through which code outside the document
// model works on an open document. It is declared here, below the document,
// because the data-type plug-ins call it when they apply their automatic
// format; the document implements it. Callers hold the pointer while the
// document is open and never delete it.
//
// Only the operations that the layers below the document call are declared
// so far; the document's others join them in their slot order.
#pragma once

#include <cstdint>

class IOrvalenDocument {
public:
    // Deleting through the interface deletes the whole document.
    virtual ~IOrvalenDocument() = default;

    // Hands out the document's next automatic-format index that no signal
    // holds, and moves the document's counter past it.
    virtual std::int32_t AllocateCscIndex() = 0;
};
