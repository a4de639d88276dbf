-- Trelvo: one storage bucket per account, reachable only by that account.
--
-- The bucket's id is the account's user id. Buckets are private: the program
-- downloads pictures with the signed-in user's token. Run after schema.sql;
-- idempotent like it.

create or replace function trelvo.create_user_bucket() returns trigger
    language plpgsql
    security definer
    set search_path = ''
as $$
begin
    insert into storage.buckets (id, name, public)
    values (new.id::text, new.id::text, false)
    on conflict (id) do nothing;
    return new;
end
$$;

revoke execute on function trelvo.create_user_bucket() from public;

drop trigger if exists trelvo_create_user_bucket on auth.users;
create trigger trelvo_create_user_bucket
    after insert on auth.users
    for each row execute function trelvo.create_user_bucket();

-- Accounts that existed before this script.
insert into storage.buckets (id, name, public)
select id::text, id::text, false from auth.users
on conflict (id) do nothing;

drop policy if exists trelvo_own_bucket_select on storage.objects;
create policy trelvo_own_bucket_select on storage.objects for select to authenticated
    using (bucket_id = (select auth.uid())::text);

drop policy if exists trelvo_own_bucket_insert on storage.objects;
create policy trelvo_own_bucket_insert on storage.objects for insert to authenticated
    with check (bucket_id = (select auth.uid())::text);

drop policy if exists trelvo_own_bucket_update on storage.objects;
create policy trelvo_own_bucket_update on storage.objects for update to authenticated
    using (bucket_id = (select auth.uid())::text)
    with check (bucket_id = (select auth.uid())::text);

drop policy if exists trelvo_own_bucket_delete on storage.objects;
create policy trelvo_own_bucket_delete on storage.objects for delete to authenticated
    using (bucket_id = (select auth.uid())::text);
