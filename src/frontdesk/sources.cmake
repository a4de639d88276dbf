# Listing queries (the data layer's read side), listed here so the data
# folder's own list stays with its owner.
target_sources(trelvo PRIVATE
    data/queries/PagedQuery.h data/queries/PagedQuery.cpp
    data/queries/MemberQueries.h data/queries/MemberQueries.cpp
    data/queries/CatalogQueries.h data/queries/CatalogQueries.cpp
    data/queries/SubscriptionQueries.h data/queries/SubscriptionQueries.cpp
    data/queries/HistoryQueries.h data/queries/HistoryQueries.cpp
    data/queries/QueryIndexes.h data/queries/QueryIndexes.cpp
)
