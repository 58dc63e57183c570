/*
 * Holds the single definition of the logging category its header declares.
 */
#include "KorveloCore/Delivery/DeliveryLog.h"

Q_LOGGING_CATEGORY(lcDelivery, "korvelo.delivery")
