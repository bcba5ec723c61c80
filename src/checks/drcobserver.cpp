#include "checks/drcobserver.h"

cDRCObserver::cDRCObserver(oDrawing* drawing, cDesignRules* rules)
    : cObserver(okDesignRuleCheck), m_drawing(drawing), m_rules(rules)
{
}
