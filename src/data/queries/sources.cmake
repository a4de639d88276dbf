# Listing queries: the read side of the data layer, and the indexes that keep
# them fast (created on every open).
target_sources(trelvo PRIVATE
    data/queries/PagedQuery.h data/queries/PagedQuery.cpp
    data/queries/MemberQueries.h data/queries/MemberQueries.cpp
    data/queries/MemberNameIndex.h data/queries/MemberNameIndex.cpp
    data/queries/CatalogQueries.h data/queries/CatalogQueries.cpp
    data/queries/SubscriptionQueries.h data/queries/SubscriptionQueries.cpp
    data/queries/HistoryQueries.h data/queries/HistoryQueries.cpp
    data/queries/QueryIndexes.h data/queries/QueryIndexes.cpp
    data/queries/LiveCount.h data/queries/LiveCount.cpp
)
