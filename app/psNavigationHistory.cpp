/*
 * Keeps a bounded back-and-forward list as a vector of places with a current index, which Visit,
 * GoBack and GoForward move.
 */
#include "app/psNavigationHistory.h"

void psNavigationHistory::Visit(const Place& place)
{
    if (!m_places.empty() && m_places[m_current] == place)
        return;
    // For example, with A, B, C and B current, visiting D drops C and gives A, B, D with D
    // current.
    if (!m_places.empty())
        m_places.resize(m_current + 1);
    if (m_places.size() == Limit)
        m_places.erase(m_places.begin());
    m_places.push_back(place);
    m_current = m_places.size() - 1;
}

bool psNavigationHistory::GoBack(Place& place)
{
    if (!CanGoBack())
        return false;
    place = m_places[--m_current];
    return true;
}

bool psNavigationHistory::GoForward(Place& place)
{
    if (!CanGoForward())
        return false;
    place = m_places[++m_current];
    return true;
}

void psNavigationHistory::Clear()
{
    m_places.clear();
    m_current = 0;
}
