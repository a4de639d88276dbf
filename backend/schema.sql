-- Trelvo: tables, change stamps, the older-write guard and row-level security.
--
-- Run it in the SQL editor of the Supabase project (or with psql as the
-- "postgres" role). Every statement is idempotent, so the script can be run
-- again after an update.
--
-- Columns are those of the program's local SQLite tables, without the two
-- columns that never leave a PC (dirty, change_type). Timestamps are text so
-- that a value reads back exactly as a PC wrote it. Each table also carries
-- server_updated_at: the server's own clock at the last insert or update,
-- which PCs use as their download cursor.

create schema if not exists trelvo;

create table if not exists public.users (
    id text primary key,
    name text,
    email text,
    password text,
    role text,
    photo text,
    created_at text,
    updated_at text,
    is_deleted bigint default 0
);

create table if not exists public.clubs (
    id text primary key,
    name text,
    user_id text,
    created_at text,
    updated_at text,
    is_deleted bigint default 0
);

create table if not exists public.members (
    id text primary key,
    user_id text,
    uuid text,
    name text,
    email text,
    phone text,
    health_info text,
    emergency_contact text,
    status text,
    photo_path text,
    online_photo_path text,
    shift text,
    join_date text,
    expiry_date text,
    created_at text,
    updated_at text,
    is_deleted bigint default 0
);

create table if not exists public.attendance (
    id text primary key,
    user_id text,
    member_id text,
    check_in text,
    check_out text,
    created_at text,
    updated_at text,
    is_deleted bigint default 0
);

create table if not exists public.invoices (
    id text primary key,
    user_id text,
    member_id text,
    membership_id text,
    product_id text,
    amount double precision,
    status text,
    payment_method text,
    description text,
    created_at text,
    updated_at text,
    is_deleted bigint default 0
);

create table if not exists public.payments (
    id text primary key,
    user_id text,
    invoice_id text,
    amount double precision,
    transaction_id text,
    provider text,
    status text,
    created_at text,
    updated_at text,
    is_deleted bigint default 0
);

create table if not exists public.staff (
    id text primary key,
    user_id text,
    name text,
    role text,
    shift text,
    salary double precision,
    phone text,
    photo_path text,
    online_photo_path text,
    created_at text,
    updated_at text,
    is_deleted bigint default 0
);

create table if not exists public.inventory (
    id text primary key,
    user_id text,
    product_name text,
    quantity bigint,
    price double precision,
    photo_path text,
    online_photo_path text,
    created_at text,
    updated_at text,
    is_deleted bigint default 0
);

create table if not exists public.notifications (
    id text primary key,
    user_id text,
    type text,
    message text,
    status text,
    created_at text,
    updated_at text,
    is_deleted bigint default 0
);

create table if not exists public.plans (
    id text primary key,
    user_id text,
    name text,
    description text,
    price double precision,
    duration bigint,
    is_recurring bigint,
    is_active bigint,
    recommended bigint,
    features text,
    created_at text,
    updated_at text,
    is_deleted bigint default 0
);

create table if not exists public.memberships (
    id text primary key,
    user_id text,
    member_id text,
    plan_id text,
    start_date text,
    end_date text,
    status text,
    created_at text,
    updated_at text,
    is_deleted bigint default 0
);

create table if not exists public.lockers (
    id text primary key,
    user_id text,
    name text,
    member_id text,
    created_at text,
    updated_at text,
    is_deleted bigint default 0
);

create table if not exists public.equipment (
    id text primary key,
    user_id text,
    name text,
    description text,
    status text,
    quantity bigint,
    quantity_active bigint default 0,
    quantity_maintenance bigint default 0,
    quantity_broken bigint default 0,
    quantity_retired bigint default 0,
    photo text,
    last_maintenance_at text,
    purchase_date text,
    created_at text,
    updated_at text,
    is_deleted bigint default 0
);

create table if not exists public.product_sales (
    id text primary key,
    user_id text,
    product_id text,
    member_id text,
    quantity bigint,
    total double precision,
    sold_at text,
    created_at text,
    updated_at text,
    is_deleted bigint default 0
);

-- No foreign keys and no unique locker-name index here: the PCs do not
-- enforce them either, and a constraint only the server knows would refuse
-- an upload for ever.

-- The instant an updated_at text stands for. Texts with "Z" or an offset are
-- exact. Texts without one (what the program writes: the PC's local time) are
-- read in the session's time zone, UTC unless the database or the request sets
-- another; since all PCs of one gym share a zone, two such texts compare as
-- their wall-clock times, exactly as the PCs compare them. If some rows carry
-- offsets, set the database time zone to the gym's zone
-- (alter database postgres set timezone to 'Asia/Kabul').
create or replace function trelvo.instant(value text) returns timestamptz
    language sql stable
    set search_path = ''
as $$ select value::timestamptz $$;

-- Whether a text has the shape of the ISO-8601 timestamps clients write
-- (2024-05-01T10:00:00.000, with "Z" or an offset, a blank for the "T", or
-- the date alone).
-- PostgreSQL reads more ("yesterday", "now"), but such words stand for a
-- different instant every day, so they are no timestamp for a row.
create or replace function trelvo.looks_like_instant(value text) returns boolean
    language sql immutable
    set search_path = ''
as $$ select value ~ '^\d{4}-\d{2}-\d{2}([T ]\d{2}:\d{2}(:\d{2}(\.\d+)?)?)?(Z|[+-]\d{2}(:?\d{2})?)?$' $$;

-- The instant of an incoming updated_at; a text that is not a timestamp is
-- refused with a message naming the value, table and row (an impossible date
-- of the right shape is refused by the conversion itself).
create or replace function trelvo.incoming_instant(value text, table_name text, row_id text) returns timestamptz
    language plpgsql stable
    set search_path = ''
as $$
begin
    if not trelvo.looks_like_instant(value) then
        raise exception using
            errcode = 'invalid_datetime_format',
            message = pg_catalog.format('updated_at is not a timestamp: "%s"', value),
            detail = pg_catalog.format('Table %s, row %s.', table_name, row_id),
            hint = 'Send updated_at as ISO-8601 text, such as 2024-05-01T10:00:00.000.';
    end if;
    return trelvo.instant(value);
end
$$;

-- The instant of a stored updated_at, or null when it is not a timestamp
-- (rows stored before such values were refused).
create or replace function trelvo.stored_instant(value text) returns timestamptz
    language plpgsql stable
    set search_path = ''
as $$
begin
    return trelvo.instant(value);
exception when data_exception then
    return null;
end
$$;

-- Every insert and update stamps the row with the server clock. An updated_at
-- that is not a timestamp is refused (400, SQLSTATE 22007): stored, it would
-- make every later write of the row fail. An update whose updated_at is
-- earlier than the stored one is an older edit arriving late: the stored
-- values stay, and only the stamp moves, so that the PC that sent the stale
-- edit downloads the newer row at its next run. A stored value that is not a
-- timestamp counts as older than any.
create or replace function trelvo.before_write() returns trigger
    language plpgsql
    set search_path = ''
as $$
declare
    incoming timestamptz;
    stored timestamptz;
begin
    if new.updated_at is not null then
        incoming := trelvo.incoming_instant(new.updated_at, tg_table_name, new.id);
    end if;
    if tg_op = 'UPDATE' and old.updated_at is not null then
        stored := case when trelvo.looks_like_instant(old.updated_at) then trelvo.instant(old.updated_at)
                       else trelvo.stored_instant(old.updated_at) end;
        if incoming is null or incoming < stored then
            old.server_updated_at := pg_catalog.clock_timestamp();
            return old;
        end if;
    end if;
    new.server_updated_at := pg_catalog.clock_timestamp();
    return new;
end
$$;

grant usage on schema trelvo to authenticated;
grant execute on function trelvo.instant(text) to authenticated;
grant execute on function trelvo.looks_like_instant(text) to authenticated;
grant execute on function trelvo.incoming_instant(text, text, text) to authenticated;
grant execute on function trelvo.stored_instant(text) to authenticated;
grant execute on function trelvo.before_write() to authenticated;

do $$
declare
    t text;
    owner_column text;
begin
    foreach t in array array['users', 'clubs', 'plans', 'members', 'memberships', 'inventory', 'invoices',
                             'payments', 'attendance', 'staff', 'lockers', 'equipment', 'notifications',
                             'product_sales']
    loop
        owner_column := case when t = 'users' then 'id' else 'user_id' end;

        execute format('alter table public.%I add column if not exists server_updated_at timestamptz '
                       'not null default pg_catalog.clock_timestamp()', t);
        if t = 'users' then
            execute format('create index if not exists %I on public.%I (server_updated_at, id)',
                           t || '_server_updated_at_idx', t);
        else
            execute format('create index if not exists %I on public.%I (user_id, server_updated_at, id)',
                           t || '_user_id_server_updated_at_idx', t);
        end if;

        execute format('drop trigger if exists trelvo_before_write on public.%I', t);
        execute format('create trigger trelvo_before_write before insert or update on public.%I '
                       'for each row execute function trelvo.before_write()', t);

        execute format('alter table public.%I enable row level security', t);
        execute format('revoke all on table public.%I from anon, authenticated', t);
        execute format('grant select, insert, update on table public.%I to authenticated', t);

        execute format('drop policy if exists trelvo_select_own on public.%I', t);
        execute format('create policy trelvo_select_own on public.%I for select to authenticated '
                       'using (%I = (select auth.uid())::text)', t, owner_column);
        execute format('drop policy if exists trelvo_insert_own on public.%I', t);
        execute format('create policy trelvo_insert_own on public.%I for insert to authenticated '
                       'with check (%I = (select auth.uid())::text)', t, owner_column);
        execute format('drop policy if exists trelvo_update_own on public.%I', t);
        execute format('create policy trelvo_update_own on public.%I for update to authenticated '
                       'using (%I = (select auth.uid())::text) with check (%I = (select auth.uid())::text)',
                       t, owner_column, owner_column);
    end loop;
end
$$;

-- The account's password belongs to the auth service alone. Program versions
-- before schema 8 kept a hash of it in users.password, which every desk
-- downloads and every backup holds. The column stays, since those versions
-- still send it, but nothing is stored there any more, and hashes stored
-- before are cleared. Their server_updated_at moves, so every desk downloads
-- the emptied row. The guard against older writes is held off for the
-- clearing, which changes no updated_at: a row whose stored updated_at is not
-- a timestamp would otherwise stop the script.
create or replace function trelvo.drop_password() returns trigger
    language plpgsql
    set search_path = ''
as $$
begin
    new.password := null;
    return new;
end
$$;

grant execute on function trelvo.drop_password() to authenticated;

drop trigger if exists trelvo_drop_password on public.users;
create trigger trelvo_drop_password before insert or update on public.users
    for each row execute function trelvo.drop_password();

do $$
begin
    if exists (select 1 from public.users where password is not null) then
        alter table public.users disable trigger trelvo_before_write;
        update public.users set password = null, server_updated_at = pg_catalog.clock_timestamp()
            where password is not null;
        alter table public.users enable trigger trelvo_before_write;
    end if;
end
$$;
